#include "sdk/core/TimerManager.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "sdk/core/Timer.h"

#include <algorithm>

namespace QM {

engine::Ref<TimerManager> TimerManager::instance;
bool TimerManager::quit = false;
std::weak_ptr<const void> TimerManager::quitRuntime;

TimerManager* TimerManager::Existing() { return instance.Get(); }

TimerManager* TimerManager::Instance() {
    if (TimerManager* live = instance.Get()) return live;
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    if (quit) {
        if (!quitRuntime.expired()) return nullptr;
        quit = false; // the runtime whose manager went away has ended
    }
    engine::SceneObject* host = rt->GetScene().CreateObject("TimerManager");
    host->SetSurvivesSceneLoad(true);
    TimerManager* manager = host->Add<TimerManager>(); // wakes at once on the active object
    instance.Reset(manager);
    return manager;
}

void TimerManager::Wake() {
    instance.Reset(this);
    // A token owned by a do-nothing frame hook: it is released when the runtime ends, which tells a
    // later runtime apart from this one even at the same address.
    if (engine::Runtime* rt = engine::Runtime::Current()) {
        auto token = std::make_shared<int>(0);
        runtimeToken = token;
        rt->AddFrameHook(engine::FramePhase::Poll, [token] {});
    }
}

void TimerManager::AddTimer(const std::shared_ptr<Timer>& timer) {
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
    for (std::size_t i = 0; i < timers.size(); ++i) {
        const std::shared_ptr<Timer> timer = timers[i]; // stays alive while its action runs
        if (timer->IsRuning()) timer->Run(scaled, unscaled);
    }
}

void TimerManager::OnDestroy() {
    if (instance.Get() == this || instance.Identity() == Control().get()) instance.Reset();
    quit = true;
    quitRuntime = runtimeToken;
    timers.clear();
}

} // namespace QM
