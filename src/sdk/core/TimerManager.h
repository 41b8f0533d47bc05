#pragma once
// Advances every SDK timer once per frame. A component on its own scene object "TimerManager" that
// survives scene loads, created on first use.
//
// Each frame (Update) it reads the scaled and unscaled frame times once and walks its list by index,
// re-reading the length at every step, running each timer that is running: a timer created during the
// pass is advanced in the same pass; when a timer's action destroys that timer, the one after it is not
// advanced in that frame.
//
// Once the manager has been destroyed, no new manager is handed out for the rest of that runtime (the app
// is ending); a later runtime gets a fresh one.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace QM {

class Timer;

class TimerManager : public engine::Component {
    ENGINE_COMPONENT(TimerManager)

  public:
    TimerManager() = default;
    // A copy starts without timers: they belong to the original.
    TimerManager(const TimerManager& o) : engine::Component(o) {}

    // The manager of the live runtime, created when missing; null when there is no runtime or the manager
    // of this runtime has been destroyed.
    static TimerManager* Instance();
    // The live manager, never creating one.
    static TimerManager* Existing();

    // Appends the timer unless it is already listed.
    void AddTimer(const std::shared_ptr<Timer>& timer);
    void RemoveTimer(const std::shared_ptr<Timer>& timer);

    const std::vector<std::shared_ptr<Timer>>& Timers() const { return timers; }

  protected:
    void Wake() override;
    void Update(float dt) override;
    void OnDestroy() override;

  private:
    static engine::Ref<TimerManager> instance;
    // The runtime whose manager has been destroyed.
    static std::weak_ptr<const void> quitIn;

    std::vector<std::shared_ptr<Timer>> timers;
};

} // namespace QM
