#pragma once
// The runtime: owns the scene and the subsystems and runs one frame at a time.
//
// Frame(dt), in this order:
//  1. deliver queued input (pointer, back key, application pause/resume), then messages from the Java
//     side, then frame hooks of the Input phase;
//  2. step HTTP transfers (completions run here), then frame hooks of the Poll phase;
//  3. pending Starts;
//  4. Update of every live component, in tree order;
//  5. routines;
//  6. tweens;
//  7. free destroyed objects.
// Time: dt is the unscaled frame time; the scaled delta is dt * time scale. A manual wall clock (tests)
// moves forward by dt each frame.
#include "engine/core/Scene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class RoutineScheduler;
class TweenManager;
class EventSystem;
class Resources;
struct Screen;
class DataFolder;
class Preferences;
class Clock;
class Network;
class Application;
class CrashReporter;
namespace http {
class Client;
}
namespace java {
class Bridge;
}

struct RuntimeOptions {
    // The app's persistent data folder. Empty: a fresh temporary folder, removed with the runtime.
    std::filesystem::path dataFolder;
};

struct TimeState {
    float deltaTime = 0; // scaled
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0; // scaled game time since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    std::uint64_t frameCount = 0;
    bool pointerDownThisFrame = false;
};

enum class FramePhase { Input, Poll };

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime most recently created and still alive (one per process at a time).
    static Runtime* Current();

    // A token of this runtime, for static state made for it: keep the token with the state and ask
    // IsCurrent before using the state. A later runtime never matches it, even at the same address.
    std::weak_ptr<const void> Token() const { return token_; }
    // Whether `token` is the current runtime's (false without a runtime and for an empty token).
    static bool IsCurrent(const std::weak_ptr<const void>& token);

    Scene& GetScene() { return *scene_; }
    const TimeState& Time() const { return time_; }
    TimeState& MutableTime() { return time_; }
    void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

    RoutineScheduler& Routines() { return *routines_; }
    TweenManager& Tweens() { return *tweens_; }
    EventSystem& Events() { return *events_; }
    Resources& GetResources() { return *resources_; }
    Screen& GetScreen() { return *screen_; }
    DataFolder& Data() { return *data_; }
    Preferences& Prefs() { return *prefs_; }
    Clock& GetClock() { return *clock_; }
    Network& GetNetwork() { return *network_; }
    Application& App() { return *app_; }
    http::Client& Http() { return *http_; }
    java::Bridge& Java() { return *java_; }
    CrashReporter& Crash() { return *crash_; }

    void Frame(float dt);
    // Runs frames of `dt` until `seconds` of unscaled time have passed.
    void RunFor(double seconds, float dt = 1.0f / 60.0f);

    // Application pause/resume, delivered with the input of the next frame.
    void QueuePause(bool paused);
    bool Paused() const { return paused_; }

    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

  private:
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    void RunHooks(FramePhase phase);

    TimeState time_;
    std::filesystem::path ownedDataFolder_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<DataFolder> data_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<http::Client> http_;
    std::unique_ptr<java::Bridge> java_;
    std::unique_ptr<CrashReporter> crash_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<EventSystem> events_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::vector<bool> pauseQueue_;
    bool paused_ = false;
    Runtime* previous_ = nullptr;
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

} // namespace engine
