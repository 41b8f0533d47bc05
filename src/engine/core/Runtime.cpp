/*
 * Builds the engine's subsystems, advances them frame by frame and tears them down in a fixed
 * order. A new runtime makes itself current and remembers the one before it, which becomes current
 * again when the newer one ends. Frame settles the shared time state first, then hands control to
 * pause broadcasts, input, hooks, HTTP, scene, routines and tweens, so they all work with the same
 * times. Frame hooks run at two points in between and are known by the id given at registration.
 */
#include "engine/core/Runtime.h"

#include "engine/anim/Tween.h"
#include "engine/core/Guarded.h"
#include "engine/core/Routine.h"
#include "engine/io/DataFolder.h"
#include "engine/io/Http.h"
#include "engine/io/Preferences.h"
#include "engine/io/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "engine/platform/Screen.h"
#include "engine/ui/input/EventSystem.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {
// Returned by reference because the constructor and destructor assign through it. The static is
// set up on the first call, so it also works during static initialisation elsewhere.
Runtime*& CurrentRuntime() {
    static Runtime* current = nullptr;
    return current;
}
} // namespace

Runtime* Runtime::Current() { return CurrentRuntime(); }

bool Runtime::IsCurrent(const std::weak_ptr<const void>& token) {
    const Runtime* rt = CurrentRuntime();
    // Compared by owner: an expired token keeps its identity, so a new runtime never matches it.
    return rt && !token.owner_before(rt->token_) && !rt->token_.owner_before(token);
}

namespace {
std::filesystem::path MakeTemporaryDataFolder() {
    static std::atomic<int> counter{0};
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    for (;;) {
        auto p = base / ("lanterncat-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // create_directories returns false without an error when the folder already exists, so the
        // loop moves on to the next counter value. A real error ends the loop instead.
        if (std::filesystem::create_directories(p, ec)) return p;
        if (ec) return p;
    }
}
} // namespace

Runtime::Runtime(RuntimeOptions options) {
    previous_ = CurrentRuntime();
    CurrentRuntime() = this;
    if (options.dataFolder.empty()) {
        ownedDataFolder_ = MakeTemporaryDataFolder();
        options.dataFolder = ownedDataFolder_;
    }
    // The order matters: Preferences and CrashReporter need the data folder, and a subsystem built
    // from *this sees null pointers for those created after it.
    screen_ = std::make_unique<Screen>();
    data_ = std::make_unique<DataFolder>(options.dataFolder);
    clock_ = std::make_unique<Clock>();
    network_ = std::make_unique<Network>();
    prefs_ = std::make_unique<Preferences>(*data_);
    app_ = std::make_unique<Application>(*this);
    http_ = std::make_unique<http::Client>(*this);
    java_ = std::make_unique<java::Bridge>(*this);
    crash_ = std::make_unique<CrashReporter>(*data_);
    resources_ = std::make_unique<Resources>(*this);
    scene_ = std::make_unique<Scene>(this);
    routines_ = std::make_unique<RoutineScheduler>(*this);
    tweens_ = std::make_unique<TweenManager>(*this);
    events_ = std::make_unique<EventSystem>(*this);
}

Runtime::~Runtime() {
    // The scene goes first, while it and every subsystem are still reachable from the components'
    // OnDestroy.
    scene_->DestroyAll();
    // Explicit resets replace the reverse declaration order of member destruction. The getter of a
    // subsystem must not be used once it is reset.
    scene_.reset();
    events_.reset();
    tweens_.reset();
    routines_.reset();
    java_.reset();
    http_.reset();
    crash_.reset();
    app_.reset();
    prefs_.reset();
    network_.reset();
    clock_.reset();
    data_.reset();
    resources_.reset();
    // Set only for a folder made by the constructor, so one supplied by the caller is kept.
    if (!ownedDataFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownedDataFolder_, ec);
    }
    if (CurrentRuntime() == this) CurrentRuntime() = previous_;
}

void Runtime::Frame(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    // With dt 0.02 and a time scale of 0.5, deltaTime is 0.01; unscaled time still advances by
    // 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += dt;
    ++time_.frameCount;
    time_.pointerDownThisFrame = false;
    // A manual wall clock follows the frames, as the device's clock would.
    if (clock_->IsManual() && dt > 0) clock_->Advance(dt);

    // Taken out before the broadcast, so a pause queued from OnPause waits for the next frame.
    // Repeats are dropped: while running, true, true, false gives two broadcasts.
    auto pauses = std::move(pauseQueue_);
    pauseQueue_.clear();
    for (bool p : pauses) {
        if (p == paused_) continue;
        paused_ = p;
        scene_->BroadcastPause(p);
    }
    events_->ProcessQueued();
    java_->DeliverQueued();
    RunHooks(FramePhase::Input);
    http_->Poll();
    RunHooks(FramePhase::Poll);
    scene_->RunPendingStarts();
    scene_->UpdateAll(time_.deltaTime);
    routines_->Step();
    tweens_->Step(time_.deltaTime, time_.unscaledDeltaTime);
    scene_->FlushDestroyed();
}

void Runtime::RunFor(double seconds, float dt) {
    // The small margin absorbs rounding in the summed time. One second at dt 0.25 stops after four
    // frames; dt must be positive for the loop to end.
    double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end) Frame(dt);
}

void Runtime::QueuePause(bool paused) { pauseQueue_.push_back(paused); }

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveFrameHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

void Runtime::RunHooks(FramePhase phase) {
    // Copy: a hook may add or remove hooks. A hook removed during this pass does not run.
    auto hooks = hooks_;
    for (auto& h : hooks) {
        if (h.phase != phase) continue;
        bool present = std::any_of(hooks_.begin(), hooks_.end(), [&](const Hook& x) { return x.id == h.id; });
        if (!present) continue;
        // A throwing hook is logged, and the remaining hooks and the rest of the frame still run.
        try {
            h.fn();
        } catch (...) {
            Log::Exception("frame hook failed: " + ErrorText(std::current_exception()));
        }
    }
}

} // namespace engine
