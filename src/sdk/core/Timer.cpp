/*
 * Accumulates frame time towards a period and fires a callback at expiry. Create hands a stopped
 * timer to the manager; Start or Resume then sets the running flag, which the manager tests before
 * it calls Run. Run does the counting, and Stop, Pause, Reset and Destroy halt it by clearing that
 * flag.
 */
#include "sdk/core/Timer.h"

#include "engine/platform/Log.h"
#include "sdk/core/TimerManager.h"

#include <exception>
#include <string>

namespace QM {

std::shared_ptr<Timer> Timer::Create(float _duration, int _repeat, std::function<void()> _action,
                                     bool _unscale) {
    // The constructor is public so that make_shared can reach it, but Passkey is private, so
    // outside code cannot name the key. Shared ownership from birth is what lets Run and Destroy
    // call shared_from_this.
    auto timer = std::make_shared<Timer>(Passkey{}, _duration, _repeat, std::move(_action), _unscale);
    if (TimerManager* manager = TimerManager::Instance())
        manager->AddTimer(timer);
    else
        engine::Log::Warning(
            "QM::Timer: no timer manager (no runtime, or the app is ending); the timer will not run");
    return timer;
}

Timer::Timer(Passkey, float _duration, int _repeat, std::function<void()> _action, bool _unscale)
    : action(std::move(_action)), duration(_duration), repeat(_repeat), unscale(_unscale) {}

void Timer::Start() {
    if (isRuning) return;
    deltaTime = 0;
    repeatCount = 0;
    isRuning = true;
}

void Timer::Stop() { isRuning = false; }

void Timer::Pause() { isRuning = false; }

void Timer::Resume() { isRuning = true; }

void Timer::Reset(float _duration, int _repeat, std::function<void()> _action, bool _unscale) {
    duration = _duration;
    repeat = _repeat;
    action = std::move(_action);
    unscale = _unscale;
    // Elapsed time and fire count stay as they were, so Resume after Reset would go on from the
    // old values.
    isRuning = false;
}

void Timer::Destroy() {
    isRuning = false;
    // Only a live manager can hold the timer; none is created just to find that out.
    if (TimerManager* manager = TimerManager::Existing()) manager->RemoveTimer(shared_from_this());
}

void Timer::Run(float _detalTime, float _unscaleDeltaTime) {
    deltaTime += unscale ? _detalTime : _unscaleDeltaTime;
    if (deltaTime < duration) return;
    ++repeatCount;
    // With repeat 2, expiries 1 and 2 run the action and expiry 3 stops the timer; with repeat 0
    // the first expiry stops it.
    if (repeat >= 0 && repeatCount > repeat) {
        isRuning = false;
        return;
    }
    // The action may reset or destroy this timer: run a copy, and keep the timer alive meanwhile.
    const std::shared_ptr<Timer> keep = shared_from_this();
    const std::function<void()> current = action;
    if (current) {
        try {
            current();
        } catch (const std::exception& e) {
            engine::Log::Exception(std::string("QM::Timer: action threw: ") + e.what());
        } catch (...) {
            engine::Log::Exception("QM::Timer: action threw a non-standard exception");
        }
    }
    // With a period of 0.5, a total of 0.7 leaves 0.2 for the next one.
    deltaTime -= duration;
}

} // namespace QM
