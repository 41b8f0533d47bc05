/*
 * Owns the engine subsystems and steps them in a fixed order each frame. Frame advances the clock
 * first, then delivers pauses, events and hooks, and only then updates the scene, routines and
 * tweens, so game code sees this frame's time and input. FlushDestroyed comes last, after
 * everything that may still touch the objects.
 */
#include "engine/Runtime.h"

#include "engine/EventSystem.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Screen.h"
#include "engine/Tween.h"

#include <algorithm>

namespace engine {

namespace {
Runtime*& CurrentRuntime() {
    static Runtime* current = nullptr;
    return current;
}
} // namespace

Runtime* Runtime::Current() { return CurrentRuntime(); }

// Instances nest: each remembers the one it replaced, so destroy them in reverse order of
// creation. The pointer is set first, so Current() already yields this instance while the
// subsystems are built.
Runtime::Runtime() {
    previous_ = CurrentRuntime();
    CurrentRuntime() = this;
    screen_ = std::make_unique<Screen>();
    resources_ = std::make_unique<Resources>(*this);
    scene_ = std::make_unique<Scene>(this);
    routines_ = std::make_unique<RoutineScheduler>(*this);
    tweens_ = std::make_unique<TweenManager>(*this);
    events_ = std::make_unique<EventSystem>(*this);
}

Runtime::~Runtime() {
    // The scene goes first: its components' OnDestroy may still reach the subsystems.
    scene_.reset();
    events_.reset();
    tweens_.reset();
    routines_.reset();
    resources_.reset();
    // Restored last, so Current() still yields this instance while components are torn down.
    if (CurrentRuntime() == this) CurrentRuntime() = previous_;
}

void Runtime::Frame(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += dt;
    ++time_.frameCount;
    time_.pointerDownThisFrame = false;

    // Taken out of the member first: a pause queued by a handler waits for the next frame.
    auto pauses = std::move(pauseQueue_);
    pauseQueue_.clear();
    for (bool p : pauses) {
        // Repeats are dropped: when running, a queue of true, true, false broadcasts true once,
        // then false.
        if (p == paused_) continue;
        paused_ = p;
        scene_->BroadcastPause(p);
    }
    events_->ProcessQueued();
    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Poll);
    scene_->RunPendingStarts();
    scene_->UpdateAll(time_.deltaTime);
    routines_->Step();
    tweens_->Step(time_.deltaTime, time_.unscaledDeltaTime);
    scene_->FlushDestroyed();
}

void Runtime::RunFor(double seconds, float dt) {
    // The slack absorbs rounding in the summed steps; 1 second at 0.25 takes four frames from time
    // 0. dt must be positive, since only growing time ends the loop.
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
        // Looked up in the live list, while the call uses the copy, so a hook may remove itself as
        // it runs. A hook added now waits for the next pass of its phase.
        bool present = std::any_of(hooks_.begin(), hooks_.end(), [&](const Hook& x) { return x.id == h.id; });
        if (present) h.fn();
    }
}

} // namespace engine
