#pragma once
// Paces the host's frames. Real mode: a steady clock measures each frame, the delta is clamped to 1/3 s
// (time spent stopped or paused is not replayed) and the loop sleeps to the next 1/60 s tick. Fast mode:
// every frame is exactly 1/60 s and nothing sleeps.
#include <chrono>
#include <functional>

namespace host {

class FrameClock {
  public:
    using Clock = std::chrono::steady_clock;
    // Where time comes from; replaceable so tests can drive a fake clock.
    struct TimeSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };
    static TimeSource SteadyTime();

    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    static constexpr float kMaxDeltaSeconds = 1.0f / 3.0f;

    explicit FrameClock(bool fast, TimeSource source = SteadyTime());

    bool Fast() const { return fast_; }
    // The delta to pass to the frame that starts now.
    float BeginFrame();
    // Waits for the next tick (returns at once in fast mode or when the frame overran its tick).
    void EndFrame();

  private:
    bool fast_;
    TimeSource source_;
    bool started_ = false;
    Clock::time_point lastBegin_{};
    Clock::time_point nextTick_{};
};

} // namespace host
