#pragma once
// The server's "now": a source of the current time (the real clock by default; the game host hands the
// in-process server its own program clock, so that both agree on days and deadlines) plus a whole-day
// offset that play scripts move to test day changes. Every handler reads the time the request arrived
// through its Context. Thread-safe: sources are called from the connection threads.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace devserver {

class ServerClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Source = std::function<TimePoint()>;

    // An empty source restores the real clock. The source must be safe to call from any thread.
    void SetSource(Source source);
    void SetDayOffset(int days);
    int DayOffset() const;
    // The source's time moved by the day offset.
    TimePoint Now() const;

    // Milliseconds and whole seconds since 1970-01-01 UTC.
    static long long Millis(TimePoint t);
    static long long Seconds(TimePoint t);
    // The local calendar text of a time point (strftime format), e.g. "%Y-%m-%d".
    static std::string LocalText(TimePoint t, const char* format);

  private:
    mutable std::mutex mutex_;
    Source source_;
    int dayOffset_ = 0;
};

} // namespace devserver
