#include "game/Timer.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace Parlor {

engine::Ref<Timer> Timer::instance_;

Timer& Timer::instance() {
    if (Timer* t = instance_.Get()) return *t;
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) throw std::logic_error("Parlor::Timer::instance: no live runtime");
    engine::SceneObject* host = rt->GetScene().CreateObject("Timer");
    Timer* timer = host->Add<Timer>(); // wakes at once on the active object and stores itself too
    instance_.Reset(timer);
    host->SetSurvivesSceneLoad(true);
    return *timer;
}

void Timer::Wake() { instance_.Reset(this); }

void Timer::OnDisable() {
    // The scheduler stops the routines of a component that is not live; their entries go with them.
    for (auto& [action, entry] : DictionaryIEnumerator) entry.routine.Stop();
    DictionaryIEnumerator.clear();
}

void Timer::RegisterAction(const TimerAction& action, float delay, bool Repeat) {
    if (!action.IsAlive()) return;
    Prune();
    if (DictionaryIEnumerator.contains(action)) return;
    const std::uint64_t serial = nextSerial_++;
    DictionaryIEnumerator[action].serial = serial;
    engine::RoutineHandle handle = StartRoutine(Repeat ? ExecuteActionRepeat(action, delay, serial)
                                                       : ExecuteAction(action, delay, serial));
    auto it = DictionaryIEnumerator.find(action);
    if (it == DictionaryIEnumerator.end() || it->second.serial != serial) return;
    if (handle.IsEmpty())
        DictionaryIEnumerator.erase(it); // the timer is not live: nothing would ever run it
    else
        it->second.routine = handle;
}

void Timer::RemoveAction(const TimerAction& action) {
    auto it = DictionaryIEnumerator.find(action);
    if (it == DictionaryIEnumerator.end()) return;
    engine::RoutineHandle routine = it->second.routine;
    DictionaryIEnumerator.erase(it);
    routine.Stop(); // may be the routine that is running this very action: it ends at its next wait
}

bool Timer::HasAction(const TimerAction& action) const { return DictionaryIEnumerator.contains(action); }

bool Timer::OwnsEntry(const TimerAction& action, std::uint64_t serial) const {
    auto it = DictionaryIEnumerator.find(action);
    return it != DictionaryIEnumerator.end() && it->second.serial == serial;
}

void Timer::Prune() {
    std::erase_if(DictionaryIEnumerator, [](const auto& kv) {
        const auto& [action, entry] = kv;
        if (action.IsAlive() && entry.routine.IsRunning()) return false;
        entry.routine.Stop();
        return true;
    });
}

void Timer::Run(const TimerAction& action) {
    try {
        action.Invoke();
    } catch (const std::exception& e) {
        engine::Log::Exception(std::string("Parlor::Timer: action threw: ") + e.what());
    } catch (...) {
        engine::Log::Exception("Parlor::Timer: action threw a non-standard exception");
    }
}

engine::Routine Timer::ExecuteAction(TimerAction action, float delay, std::uint64_t serial) {
    co_await engine::WaitSeconds(delay);
    if (!OwnsEntry(action, serial)) co_return;
    // The entry goes first, so the action may register itself again from inside its run.
    DictionaryIEnumerator.erase(action);
    Run(action);
}

engine::Routine Timer::ExecuteActionRepeat(TimerAction action, float delay, std::uint64_t serial) {
    co_await engine::WaitSeconds(delay);
    if (!OwnsEntry(action, serial)) co_return;
    for (;;) {
        co_await engine::WaitSeconds(delay);
        if (!OwnsEntry(action, serial)) co_return;
        if (!action.IsAlive()) {
            DictionaryIEnumerator.erase(action); // the owner is gone: drop the action
            co_return;
        }
        Run(action);
        if (!OwnsEntry(action, serial)) co_return;
    }
}

} // namespace Parlor
