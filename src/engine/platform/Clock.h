#pragma once
// The runtime's one clock: calendar time (UTC and local), the time-zone offset and a steady counter for
// measuring durations. Everything that asks "what time is it" goes through here, so tests can pin it.
//
// Two sources of time:
//  - system (the default): the real wall clock and steady clock of the machine;
//  - manual (tests): SetManual(utc) fixes the wall clock; Advance(seconds) moves the wall clock and the
//    steady counter together; nothing else moves them.
// Two sources of the zone:
//  - the device's zone from the C library (TZ), with the offset that applies at each instant (summer
//    time included);
//  - a fixed offset set by SetUtcOffsetMinutes (east positive; -330 is five and a half hours behind UTC).
//    Entering manual time with the device zone still in place fixes the zone at UTC, so that tests never
//    depend on the machine's zone; UseSystem() goes back to the system time and the device zone (and
//    re-reads TZ).
// The steady counter never goes backwards, across mode switches too.
//
// Thread-safe: any thread may read the clock.
#include "engine/platform/DateTime.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace engine {

class Clock {
  public:
    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Now in UTC (Kind Utc).
    DateTime UtcNow() const;
    // Now in the local zone (Kind Local).
    DateTime Now() const;
    // Midnight of the local date (Kind Local).
    DateTime Today() const;
    // Offset of the local zone from UTC now, in minutes, east positive.
    int UtcOffsetMinutes() const;
    // Offset that applies at the given instant (its ticks read as UTC).
    int UtcOffsetMinutesAt(DateTime utc) const;
    // Milliseconds / whole seconds since 1970-01-01 00:00:00 UTC.
    std::int64_t UnixMillis() const;
    std::int64_t UnixSeconds() const;
    // Seconds on a counter that only moves forward; only differences mean anything.
    double SteadySeconds() const;

    // A Local value comes back as it is; Utc and Unspecified values are read as UTC.
    DateTime ToLocal(DateTime time) const;
    // A Utc value comes back as it is; Local and Unspecified values are read as local time.
    DateTime ToUtc(DateTime time) const;

    bool IsManual() const;
    // True while a fixed offset replaces the device's zone.
    bool HasFixedZone() const;

    // What entering manual time does to the zone: fix it at UTC (tests), or keep the device's zone (a
    // program that paces its own time but runs in the machine's zone).
    enum class ManualZone { Utc, Device };
    // Manual time from now on, the wall clock at `utc` (its Kind is not looked at). `zone` matters only
    // when entering manual time with the device zone in place.
    void SetManual(DateTime utc, ManualZone zone = ManualZone::Utc);
    // Moves manual time forward; refused (warning) in system mode or for a negative or non-finite value.
    void Advance(double seconds);
    // Fixes the zone at this offset (clamped to -14 h ... +14 h), in either mode.
    void SetUtcOffsetMinutes(int minutes);
    // Back to the system time and the device's zone.
    void UseSystem();

  private:
    std::int64_t RawSteadyTicks() const;
    std::int64_t UtcTicksLocked() const;
    int OffsetAtLocked(std::int64_t utcTicks) const;

    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point origin_;
    bool manual_ = false;
    std::int64_t manualUtcTicks_ = 0;
    std::int64_t manualSteadyTicks_ = 0;
    // Added to the raw steady counter in system mode, so that it continues where manual time stopped.
    std::int64_t steadyAdjustTicks_ = 0;
    std::optional<int> fixedOffset_;
};

} // namespace engine
