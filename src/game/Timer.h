#pragma once
// The game's action timer: runs an action once after a delay, or repeatedly at a fixed interval, in
// scaled game time (routines stepped once per frame, so an action runs on the first frame at or after
// its time). Actions are keyed by the action itself (see TimerAction): at most one run of an action is
// pending at a time, and callers cancel or re-arm it without keeping a handle.
//
// A component on its own scene object "Timer" that survives scene loads; `instance()` creates it on
// first use and again whenever it has been destroyed.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/TimerAction.h"

#include <cstdint>
#include <unordered_map>

namespace Parlor {

class Timer : public engine::Component {
    ENGINE_COMPONENT(Timer)

  public:
    Timer() = default;
    // A copy starts with no pending actions: routines belong to the original.
    Timer(const Timer& o) : engine::Component(o) {}

    // The single timer of the live runtime (engine::Runtime::Current()), created when missing.
    static Timer& instance();

    // Nothing to do: called at game start so that the timer exists from then on.
    void Init() {}

    // One-shot: runs `action` once after `delay` seconds. Repeat: runs it first after twice `delay`, then
    // every `delay` seconds until it is removed. Does nothing while the action already has an entry (the
    // first registration keeps its delay and mode), for a null action and for one whose owner is dead.
    void RegisterAction(const TimerAction& action, float delay, bool Repeat);
    // Cancels the action's pending or repeating run; nothing when it has none.
    void RemoveAction(const TimerAction& action);

    // True while the action has an entry (pending one-shot or repeating).
    bool HasAction(const TimerAction& action) const;

  protected:
    void Wake() override;
    void OnDisable() override;

  private:
    struct Entry {
        engine::RoutineHandle routine;
        std::uint64_t serial = 0;
    };

    engine::Routine ExecuteAction(TimerAction action, float delay, std::uint64_t serial);
    engine::Routine ExecuteActionRepeat(TimerAction action, float delay, std::uint64_t serial);
    // True while the entry made with `serial` is still the action's entry.
    bool OwnsEntry(const TimerAction& action, std::uint64_t serial) const;
    // Runs the action; an exception is logged so that it cannot stop the timer's bookkeeping.
    void Run(const TimerAction& action);
    // Drops entries whose owner is dead or whose routine no longer runs.
    void Prune();

    static engine::Ref<Timer> instance_;

    std::unordered_map<TimerAction, Entry, TimerAction::Hash> DictionaryIEnumerator;
    std::uint64_t nextSerial_ = 1;
};

} // namespace Parlor
