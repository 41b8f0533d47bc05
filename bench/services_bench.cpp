// Platform service costs: preference round trip, atomic file replace (against a plain durable write) and
// an HTTP POST to the local reward server through the frame loop.
#include "devserver/Server.h"
#include "engine/core/Runtime.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Http.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Log.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void BM_PreferenceSetGet(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    int i = 0;
    for (auto _ : state) {
        rt.Prefs().SetInt("BENCH_COUNTER", ++i);
        benchmark::DoNotOptimize(rt.Prefs().GetInt("BENCH_COUNTER"));
    }
}
BENCHMARK(BM_PreferenceSetGet);

const std::string k4KiB(4096, 'x');

void BM_AtomicReplace4KiB(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    for (auto _ : state)
        if (!rt.Data().AtomicReplace("bench.dat", k4KiB)) state.SkipWithError("atomic replace failed");
}
BENCHMARK(BM_AtomicReplace4KiB);

// The same bytes written in place with one fsync: the baseline the atomic replace is compared with.
void BM_PlainWriteFsync4KiB(benchmark::State& state) {
    engine::Log::SetConsole(false);
    engine::Runtime rt;
    std::string path = (rt.Data().Path() / "plain.dat").string();
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, k4KiB.data(), k4KiB.size()) != static_cast<ssize_t>(k4KiB.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("plain write failed");
        if (fd >= 0) ::close(fd);
    }
}
BENCHMARK(BM_PlainWriteFsync4KiB);

// A 2 KiB POST to the local server and its reply, delivered through Runtime::Frame.
void BM_HttpPost2KiB(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devserver::Server server;
    server.SetLogSink([](const std::string&) {});
    server.AddEndpoint({"POST", "/echo", [](const devserver::RecordedRequest& r, devserver::Context&) {
                            devserver::Reply reply;
                            reply.body = r.body;
                            return reply;
                        }});
    if (!server.Start(0)) {
        state.SkipWithError("server did not start");
        return;
    }
    engine::Runtime rt;
    engine::http::Request req;
    req.method = "POST";
    req.url = server.BaseUrl() + "/echo";
    req.headers = {{"Content-Type", "application/json"}};
    req.body = std::string(2048, 'a');
    req.timeoutSeconds = 10;
    for (auto _ : state) {
        bool done = false;
        rt.Http().Send(req, [&](const engine::http::Response& r) {
            done = true;
            if (r.status != 200 || r.body.size() != 2048) state.SkipWithError("bad reply");
        });
        while (!done) rt.Frame(0);
    }
}
BENCHMARK(BM_HttpPost2KiB)->UseRealTime();

} // namespace
