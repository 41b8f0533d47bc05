/*
 * Advances the runtime frame by frame and decides when a run is over, by a stop flag or a limit in
 * unscaled runtime seconds. Both Frame overloads ask Ended first and return false without running
 * a frame once it holds.
 */
#include "host/HostLoop.h"

#include "engine/core/Runtime.h"
#include "engine/io/Http.h"

#include <stdexcept>

namespace host {

HostLoop::HostLoop(engine::Runtime& runtime, FrameClock& clock, std::optional<double> secondsLimit,
                   const std::atomic<bool>* stop)
    : runtime_(&runtime), clock_(&clock), limit_(secondsLimit), stop_(stop),
      startTime_(runtime.Time().unscaledTime) {}

double HostLoop::Elapsed() const { return runtime_->Time().unscaledTime - startTime_; }

bool HostLoop::Ended() {
    // The first reason is kept, so an ended loop stays ended even if the stop flag is cleared
    // later.
    if (!endReason_.empty()) return true;
    if (stop_ && stop_->load()) {
        endReason_ = "stop requested";
        return true;
    }
    // The small tolerance absorbs float frame deltas summing to just under the limit.
    if (limit_ && Elapsed() >= *limit_ - 1e-6) {
        endReason_ = "time limit reached";
        return true;
    }
    return false;
}

bool HostLoop::Frame() {
    if (Ended()) return false;
    // Fast frames do not sleep, so a pending request gets a bounded wait; otherwise much game time
    // could pass before its reply.
    if (clock_->Fast() && runtime_->Http().InFlight() > 0)
        runtime_->Http().WaitForCompletion(kFastNetworkWaitSeconds);
    runtime_->Frame(clock_->BeginFrame());
    clock_->EndFrame();
    return true;
}

bool HostLoop::Frame(float seconds) {
    if (!clock_->Fast()) throw std::logic_error("HostLoop: a frame of a chosen length needs the fast clock");
    if (Ended()) return false;
    if (runtime_->Http().InFlight() > 0) runtime_->Http().WaitForCompletion(kFastNetworkWaitSeconds);
    runtime_->Frame(seconds);
    return true;
}

} // namespace host
