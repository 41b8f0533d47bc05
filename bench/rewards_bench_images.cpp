// The web image cache, each case beside the floor it cannot go below:
//  - LoadImage of an address whose sprite is in memory (answered inside the call);
//  - LoadImage of an address with only its cache file (a fresh manager: the file read and decoded in a
//    later frame) beside decoding the same PNG bytes;
//  - LoadImage of a new address (downloaded from the in-process local server, decoded and written as a
//    PNG file) beside a bare engine download of the same picture, and beside encoding and atomically
//    writing that PNG file alone (the part of the download's cost that is the disk).
// Frames run on the manual clock at 1/60 s with the log off, as the game runs.
#include "devserver/BuiltinEndpoints.h"
#include "devserver/Server.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Http.h"
#include "engine/io/Png.h"
#include "engine/platform/Log.h"
#include "sdk/net/crypto/StringCategory.h"
#include "sdk/ui/WebImageManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace image_bench {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;
constexpr const char* kPicture = "avatar.png";

// A benchmark's world, or null with the benchmark skipped when it cannot be set up.
template <class World> std::unique_ptr<World> Make(benchmark::State& state) {
    try {
        return std::make_unique<World>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// Frames until `done` holds, with a short real wait between them: a client waiting on the local server.
template <class Done> bool FrameUntil(engine::Runtime& rt, Done done, double timeoutSeconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                            std::chrono::duration<double>(timeoutSeconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        rt.Frame(kFrame);
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
}

// A runtime on a fresh temporary data folder, the local server with the built-in endpoints and one web
// image manager.
class ImageWorld {
  public:
    ImageWorld() {
        engine::Log::SetConsole(false);
        engine::Log::SetEnabled(false);
        server_.SetLogSink([](const std::string&) {});
        devserver::RegisterBuiltinEndpoints(server_);
        if (!server_.Start(0, {})) throw std::runtime_error("the local server did not start");
        url_ = server_.BaseUrl() + "/images/" + kPicture;
        NewManager();
    }
    ~ImageWorld() {
        server_.Stop();
        engine::Log::SetEnabled(true);
    }

    engine::Runtime& rt() { return rt_; }
    devserver::Server& server() { return server_; }
    const std::string& url() const { return url_; }
    QM::WebImageManager& manager() { return *manager_; }
    fs::path CacheFile() const {
        return fs::path(manager_->ImageCachePath) / (QM::StringCategory::MD5(url_) + ".png");
    }

    // A manager of a later start: empty memory, the same folder.
    void NewManager() {
        if (manager_) rt_.GetScene().Destroy(&manager_->Owner());
        rt_.Frame(kFrame);
        manager_ = rt_.GetScene().CreateObject("QMSDK")->Add<QM::WebImageManager>();
    }

    // LoadImage until answered; false on a null sprite or no answer.
    bool Load() {
        bool done = false;
        engine::SpritePtr sprite;
        manager_->LoadImage(url_, [&](engine::SpritePtr s) {
            done = true;
            sprite = std::move(s);
        });
        return FrameUntil(rt_, [&] { return done; }) && sprite;
    }

  private:
    engine::Runtime rt_;
    devserver::Server server_;
    std::string url_;
    QM::WebImageManager* manager_ = nullptr;
};

void BM_LoadImageMemoryHit(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    for (auto _ : state) {
        engine::SpritePtr got;
        world->manager().LoadImage(world->url(), [&](engine::SpritePtr s) { got = std::move(s); });
        if (!got) {
            state.SkipWithError("no memory hit");
            break;
        }
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_LoadImageMemoryHit);

void BM_LoadImageFileHit(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    const std::size_t requests = world->server().Requests().size();
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->NewManager();
        const std::uint64_t before = world->rt().Time().frameCount;
        state.ResumeTiming();
        if (!world->Load()) {
            state.SkipWithError("the cache file did not load");
            break;
        }
        frames += static_cast<double>(world->rt().Time().frameCount - before);
    }
    if (world->server().Requests().size() != requests) state.SkipWithError("a file hit went to the network");
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadImageFileHit)->Unit(benchmark::kMicrosecond);

void BM_DecodeCachedPng(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    std::ifstream in(world->CacheFile(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string png = bytes.str();
    for (auto _ : state) {
        auto texture = engine::Png::Decode(png, 2048);
        if (!texture) {
            state.SkipWithError("the cache file does not decode");
            break;
        }
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_DecodeCachedPng)->Unit(benchmark::kMicrosecond);

void BM_LoadImageDownload(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        state.PauseTiming();
        world->NewManager();
        std::error_code ec;
        fs::remove(world->CacheFile(), ec);
        state.ResumeTiming();
        if (!world->Load()) {
            state.SkipWithError("the download did not load");
            break;
        }
    }
    world->server().ClearRequests();
}
BENCHMARK(BM_LoadImageDownload)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareEngineDownload(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world) return;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        world->rt().Http().Download(world->url(), std::size_t{4} << 20,
                                    [&](const std::string& body, const std::string& error) {
                                        done = true;
                                        ok = error.empty() && !body.empty();
                                    });
        if (!FrameUntil(world->rt(), [&] { return done; }) || !ok) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    world->server().ClearRequests();
}
BENCHMARK(BM_BareEngineDownload)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EncodeAndWriteCacheFile(benchmark::State& state) {
    auto world = Make<ImageWorld>(state);
    if (!world || !world->Load()) {
        if (world) state.SkipWithError("the picture did not load");
        return;
    }
    std::ifstream in(world->CacheFile(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto texture = engine::Png::Decode(bytes.str(), 2048);
    if (!texture) return state.SkipWithError("the cache file does not decode");
    engine::DataFolder folder(world->CacheFile().parent_path());
    const std::string name = world->CacheFile().filename().string();
    for (auto _ : state) {
        if (!folder.AtomicReplace(name, engine::Png::Encode(*texture))) {
            state.SkipWithError("the cache file was not written");
            break;
        }
    }
}
BENCHMARK(BM_EncodeAndWriteCacheFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace image_bench
