#pragma once
// Runs the runtime's frames on a FrameClock until the run has to end: the game-time limit (--seconds) is
// reached or a stop was requested (SIGINT / SIGTERM).
//
// On a fast clock game time would outrun the network: a frame that starts with HTTP transfers in flight
// first waits for one of them to complete, at most kFastNetworkWaitSeconds of wall time, so replies
// arrive in about as many frames as on the real clock.
#include "host/FrameClock.h"

#include <atomic>
#include <optional>
#include <string>

namespace engine {
class Runtime;
}

namespace host {

class HostLoop {
  public:
    static constexpr double kFastNetworkWaitSeconds = 0.05;

    // `stop` may be null; when it reads true the loop ends before the next frame.
    HostLoop(engine::Runtime& runtime, FrameClock& clock, std::optional<double> secondsLimit = std::nullopt,
             const std::atomic<bool>* stop = nullptr);

    engine::Runtime& Runtime() const { return *runtime_; }
    FrameClock& Clock() const { return *clock_; }

    // Runs one frame and waits for the next tick; false (and no frame) once the run has ended.
    bool Frame();
    // Like Frame, but a frame of `seconds` of game time whatever the clock says (fast clock only: the
    // real clock's ticks would no longer match game time).
    bool Frame(float seconds);
    bool Ended();
    // Why the run ended ("time limit reached", "stop requested"); empty while it goes on.
    const std::string& EndReason() const { return endReason_; }
    // Unscaled game time since the loop was made, counting frames run by anyone on the runtime.
    double Elapsed() const;

  private:
    engine::Runtime* runtime_;
    FrameClock* clock_;
    std::optional<double> limit_;
    const std::atomic<bool>* stop_;
    double startTime_;
    std::string endReason_;
};

} // namespace host
