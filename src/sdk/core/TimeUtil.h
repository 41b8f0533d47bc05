#pragma once
// The server clock: the server time received at login, advanced by the engine's real-time counter and
// shown in the user's time zone.
//
// - SetServerTime takes the server time as a decimal text of milliseconds (whole seconds are kept) and
//   the real-time counter at that moment; then the zone text (given, or read from the zone source) sets
//   the offset, and then the current day is recorded, in that zone.
// - A zone text is read leniently: an optional sign ("-" west, "+" or none east), one or two hour digits,
//   then optionally ":" and two minute digits ("GMT+08:00", "-05:30", "GMT+8", "+0800"). A text without
//   digits, or one that cannot be read as a zone, keeps the previous offset and logs a warning; an empty
//   text keeps it silently.
// - IsNextDay compares full dates (year, month, day) with the day last recorded.
// Static, main thread only; the clock never runs by itself.
#include "engine/platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QM {

class TimeUtil {
  public:
    TimeUtil() = delete;

    // Where SetServerTime(timeStamp) reads the zone text: the logged-in user's record. Unset, or a
    // source giving "", leaves the offset as it is.
    static void SetZoneSource(std::function<std::string()> source);

    // Throws std::invalid_argument when the text is not an integer; nothing changes then. A missing text
    // counts as 0.
    static void SetServerTime(const std::optional<std::string>& timeStamp);
    // The same with the zone text given directly instead of read from the zone source.
    static void SetServerTime(const std::optional<std::string>& timeStamp, std::string_view zoneText);

    // The current server date and time in the user's zone (the wall-clock time of that zone).
    static engine::DateTime GetRealDateTime();
    // True the first time it is asked on a new date since the last recorded day; never before the first
    // synchronisation.
    static bool IsNextDay();
    // Seconds since 1970-01-01 (an integer text) as the wall-clock time of the user's zone. Throws
    // std::invalid_argument when the text is not an integer.
    static engine::DateTime StampToDateTime(std::string_view timeStamp);

    // Offset in minutes of a zone text, east positive; nothing when it cannot be read.
    static std::optional<int> ParseZone(std::string_view zoneText);

    static double ServerTimeStamp() { return serverTimeStamp; }
    static int TimeZoneMinutes() { return timeZoneMinutes; }
    // Midnight of the day last recorded.
    static engine::DateTime CurrentDay() { return currentDay; }

    // Back to the unsynchronised state, offset 0, no zone source (tests, a new session).
    static void Reset();

  private:
    static void Synchronise(std::int64_t seconds);
    static void ApplyZone(std::string_view zoneText);
    static engine::DateTime FromSeconds(std::int64_t seconds);
    static double RealtimeNow();

    static double serverTimeStamp;
    static double realtimeSinceStartup;
    static const engine::DateTime since;
    static engine::DateTime currentDay;
    static int timeZoneMinutes;
    static std::function<std::string()> zoneSource;
};

} // namespace QM
