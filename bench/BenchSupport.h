#pragma once
// What the benchmark programs share: setting up a world that may fail, frames against the local server,
// timing a piece of work alone, and the start scene of the game on a fresh temporary data folder.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "framework/messages/MessageDispacher.h"
#include "host/HostScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <stdlib.h>

namespace bench {

constexpr float kFrame = 1.0f / 60;

// A benchmark's world, or null with the benchmark skipped when it cannot be set up.
template <class World> std::unique_ptr<World> Make(benchmark::State& state) {
    try {
        return std::make_unique<World>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// One frame, then a short real wait when `done` is still false: the loop of a client waiting on the
// local server.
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

// The real seconds `work` takes: for operations of a few microseconds, whose set-up between iterations
// is excluded this way rather than by pausing the timer (which costs about as much as they do).
template <class Work> double SecondsOf(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A new empty folder under the system's temporary folder, named from `prefix`.
inline std::filesystem::path TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary data folder");
    return pattern;
}

// The start scene past the game's start step on the manual clock, without the SDK entry (so nothing goes
// to the network), with the log off from then on, as the game runs.
class StartScene {
  public:
    explicit StartScene(const std::string& prefix) {
        engine::Log::SetConsole(false);
        MessageDispacher::Instance().Clear();
        folder_ = TempFolder(prefix);
        engine::RuntimeOptions options;
        options.dataFolder = folder_;
        rt_ = std::make_unique<engine::Runtime>(options);
        rt_->GetResources().SetRoot(std::filesystem::path(LC_SOURCE_DIR) / "resources");
        rt_->GetClock().SetManual(engine::DateTime(2024, 5, 6, 10, 0, 0), engine::Clock::ManualZone::Utc);
        host::RegisterHostComponents();
        if (!host::LoadStartScene(*rt_)) throw std::runtime_error("the start scene did not load");
        if (engine::SceneObject* sdk = rt_->GetScene().FindByName("QMSDK", true))
            rt_->GetScene().Destroy(sdk);
        for (int i = 0; i < 3; ++i) rt_->Frame(kFrame);
        engine::Log::SetEnabled(false);
    }
    ~StartScene() {
        MessageDispacher::Instance().Clear();
        rt_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        engine::Log::SetEnabled(true);
    }
    StartScene(const StartScene&) = delete;
    StartScene& operator=(const StartScene&) = delete;

    engine::Runtime& rt() { return *rt_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt_->Frame(kFrame);
    }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::Runtime> rt_;
};

} // namespace bench
