#pragma once
// The SDK timer: runs an action after `duration` seconds, `repeat` times or endlessly (-1), advanced once
// per frame by the TimerManager.
//
// A timer is made with Create, which registers it with the manager at once, stopped; the manager's list
// keeps it (and whatever its action holds) alive until Destroy. At each expiry the fire count goes up;
// when it exceeds a non-negative `repeat` the timer stops without running the action (one period after
// the last run) and stays registered; otherwise the action runs and one period is subtracted, so time
// beyond a period carries over and the action runs at most once per frame. An action that throws is
// logged and its period is consumed all the same. An action may destroy its own timer.
//
// `unscale` chooses the time base: set = the scaled frame time, clear = the unscaled frame time.
#include <functional>
#include <memory>

namespace QM {

class TimerManager;

class Timer : public std::enable_shared_from_this<Timer> {
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    // Not registered when no manager can be had (the app is ending): logged, and the timer never runs.
    static std::shared_ptr<Timer> Create(float _duration, int _repeat, std::function<void()> _action,
                                         bool _unscale);

    Timer(Passkey, float _duration, int _repeat, std::function<void()> _action, bool _unscale);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Nothing when running; otherwise a fresh period: elapsed time and fire count back to 0.
    void Start();
    // Stop and Pause are the same: the timer halts and stays registered.
    void Stop();
    void Pause();
    // Runs on, keeping the elapsed time and the fire count.
    void Resume();
    // New settings, stopped; the elapsed time and fire count are cleared by the next Start.
    void Reset(float _duration, int _repeat, std::function<void()> _action, bool _unscale);
    // Stops the timer and takes it out of the manager's list.
    void Destroy();
    // One frame (the manager calls it for running timers).
    void Run(float _detalTime, float _unscaleDeltaTime);

    bool IsRuning() const { return isRuning; }

  private:
    bool isRuning = false;
    std::function<void()> action;
    float duration = 0;
    int repeatCount = 0;
    int repeat = 0;
    float deltaTime = 0;
    bool unscale = true;
};

} // namespace QM
