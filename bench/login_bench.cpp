// The SDK's visitor login end to end: from the entry behaviour's start (a new runtime, the simulated Java
// side, the local server in-process) to the login event, through the frame loop with no sleeping between
// frames beyond a short wait while nothing is due. Reports the frames and the requests one login makes.
#include "devserver/BuiltinEndpoints.h"
#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"
#include "host/java_sim/SimulatedJavaSide.h"
#include "sdk/Net.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/QMSDK.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/EventCallback.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/core/TimeUtil.h"
#include "sdk/net/OxaNet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// One server serves all iterations, while each iteration gets a new runtime and cleared SDK state.
// The timer runs only from the first frame until the login listener sets a flag. Resetting,
// setting up, draining the later requests and tearing down all happen while it is paused. The
// totals of frames and requests are gathered across iterations and averaged at the end.
void BM_LoginToEvent1003(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devserver::Server server;
    server.SetLogSink([](const std::string&) {});
    devserver::RegisterBuiltinEndpoints(server);
    if (!server.Start(0, {})) {
        state.SkipWithError("the local server did not start");
        return;
    }
    double frames = 0;
    double requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The log then holds this iteration's requests alone, which the count after the login
        // relies on.
        server.ClearRequests();
        // This state is static and outlives a runtime, so without the resets one login would start
        // with what the previous one left behind.
        Net::ResetForTests();
        QM::QMGlobalData::Reset();
        QM::QMCdRedManager::ResetForTests();
        QM::TimeUtil::Reset();
        QM::OxaNet::token.clear();
        {
            engine::Runtime rt;
            rt.GetResources().SetRoot(fs::path(LC_SOURCE_DIR) / "resources");
            auto java = host::java_sim::AttachTo(rt, nlohmann::json::object());
            auto config = QM::QMConfig::Instance();
            if (!config) {
                state.SkipWithError("no SDK configuration");
                return;
            }
            // The server takes its cipher settings from the client's own configuration, so both
            // ends can read each other's data.
            server.SetSetting(devserver::GameEndpoints::kKeySetting, config->PPPPP);
            server.SetSetting(devserver::GameEndpoints::kIvSetting, config->VVVVV);
            // Has to come before the first frame, in which the login starts, so that its requests
            // go to the local server.
            QM::QMConfig::OverrideServerUrls(server.BaseUrl());
            bool done = false;
            // Registered before the SDK component exists, so the event cannot be missed. The
            // listener holds a reference to the local flag and is removed by Cleanup before that
            // flag goes out of scope.
            QM::EventDispatcher::AddEventListener(
                QM::QMEventConst::EVENT_LOGIN_SUCCESS,
                QM::EventCallback<std::shared_ptr<QM::UserInfo>>::Bind(
                    nullptr, [&done](std::shared_ptr<QM::UserInfo>) { done = true; }));
            QM::QMSDK* sdk = rt.GetScene().CreateObject("QMSDK")->Add<QM::QMSDK>();
            // Set between adding the component and the first frame, since the component reads it
            // no earlier than its start.
            sdk->autoLogin = true;
            state.ResumeTiming();
            // The entry behaviour starts in the first frame.
            int n = 0;
            while (!done) {
                rt.Frame(1.0f / 60);
                ++n;
                // This wait lies inside the timing; it is skipped once the event has come, so the
                // last frame adds no sleep.
                if (!done) std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            state.PauseTiming();
            frames += n;
            // Let the requests posted after the event (tiers, activation step) finish.
            for (int i = 0; i < 600 && server.Requests().size() < 4; ++i) {
                rt.Frame(1.0f / 60);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            for (int i = 0; i < 30; ++i) {
                rt.Frame(1.0f / 60);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // Counted after the extra frames, so requests that follow the login event are
            // included.
            requests += static_cast<double>(server.Requests().size());
            QM::EventDispatcher::Cleanup();
            java.reset();
        }
        state.ResumeTiming();
    }
    // The library divides the total by the iterations: 240 frames over 20 logins would be reported
    // as 12.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
    server.Stop();
    Net::ResetForTests();
    QM::OxaNet::token.clear();
}
// Real time is used because much of a login is spent waiting and sleeping, which the CPU time of
// this thread would not show.
BENCHMARK(BM_LoginToEvent1003)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
