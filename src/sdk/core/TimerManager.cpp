/*
 * Owns the list of timers and drives it from the component's frame update. Instance finds or
 * builds the single manager, Wake records it, and OnDestroy forgets it and marks the current
 * runtime so that Instance refuses to build another there. Timers enter and leave the list through
 * AddTimer and RemoveTimer, also from inside an action.
 */
#include "sdk/core/TimerManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "sdk/core/Timer.h"

#include <algorithm>

namespace QM {

engine::Ref<TimerManager> TimerManager::instance;
std::weak_ptr<const void> TimerManager::quitIn;

TimerManager* TimerManager::Existing() { return instance.Get(); }

TimerManager* TimerManager::Instance() {
    if (TimerManager* live = instance.Get()) return live;
    engine::Runtime* rt = engine::Runtime::Current();
    // Tested before the host object is created, so a late call during shutdown leaves no stray
    // object behind.
    if (!rt || engine::Runtime::IsCurrent(quitIn)) return nullptr;
    engine::SceneObject* host = rt->GetScene().CreateObject("TimerManager");
    host->SetSurvivesSceneLoad(true);
    TimerManager* manager = host->Add<TimerManager>(); // wakes at once on the active object
    instance.Reset(manager);
    return manager;
}

void TimerManager::Wake() { instance.Reset(this); }

void TimerManager::AddTimer(const std::shared_ptr<Timer>& timer) {
    // A timer listed twice would be advanced twice per frame.
    if (!timer || std::find(timers.begin(), timers.end(), timer) != timers.end()) return;
    timers.push_back(timer);
}

void TimerManager::RemoveTimer(const std::shared_ptr<Timer>& timer) {
    auto it = std::find(timers.begin(), timers.end(), timer);
    if (it != timers.end()) timers.erase(it);
}

void TimerManager::Update(float /*dt*/) {
    if (timers.empty()) return;
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return;
    const float scaled = rt->Time().deltaTime;
    const float unscaled = rt->Time().unscaledDeltaTime;
    // An action may add or remove timers, which would invalidate the iterators of a range loop.
    for (std::size_t i = 0; i < timers.size(); ++i) {
        const std::shared_ptr<Timer> timer = timers[i]; // stays alive while its action runs
        if (timer->IsRuning()) timer->Run(scaled, unscaled);
    }
}

void TimerManager::OnDestroy() {
    // Matching by identity as well clears the reference even when Get no longer returns this
    // object.
    if (instance.Get() == this || instance.Identity() == Control().get()) instance.Reset();
    // Held weakly, so the mark does not keep the runtime's token alive.
    if (engine::Runtime* rt = engine::Runtime::Current()) quitIn = rt->Token();
    timers.clear();
}

} // namespace QM
