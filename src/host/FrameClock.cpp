#include "host/FrameClock.h"

#include <algorithm>
#include <thread>

namespace host {

namespace {
constexpr auto kPeriod =
    std::chrono::duration_cast<FrameClock::Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
}

FrameClock::TimeSource FrameClock::SteadyTime() {
    return {[] { return Clock::now(); }, [](Clock::time_point t) { std::this_thread::sleep_until(t); }};
}

FrameClock::FrameClock(bool fast, TimeSource source) : fast_(fast), source_(std::move(source)) {}

float FrameClock::BeginFrame() {
    if (fast_) return kFrameSeconds;
    Clock::time_point now = source_.now();
    if (!started_) {
        // The first frame counts as one nominal frame.
        started_ = true;
        lastBegin_ = now;
        nextTick_ = now;
        return kFrameSeconds;
    }
    double dt = std::chrono::duration<double>(now - lastBegin_).count();
    lastBegin_ = now;
    return static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(kMaxDeltaSeconds)));
}

void FrameClock::EndFrame() {
    if (fast_) return;
    nextTick_ += kPeriod;
    Clock::time_point now = source_.now();
    // Behind schedule (a slow frame or a stall): start a fresh schedule instead of rushing to catch up.
    if (nextTick_ <= now) {
        nextTick_ = now;
        return;
    }
    source_.sleepUntil(nextTick_);
}

} // namespace host
