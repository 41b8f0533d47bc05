#pragma once
// Calendar values in the style the game's code expects: a DateTime counts 100-nanosecond ticks since
// 0001-01-01 00:00:00 in the proleptic Gregorian calendar and carries a Kind (Unspecified, Utc, Local);
// a TimeSpan is a signed number of ticks.
//
// Ranges: a DateTime lies between 0001-01-01 00:00:00 and 9999-12-31 23:59:59.9999999. Arithmetic whose
// result would leave that range stops at the nearest end instead of failing; TimeSpan arithmetic
// saturates at the int64 limits the same way. Nothing here reads the process locale or time zone: the
// zone lives in engine::Clock.
//
// Adding fractional units (AddSeconds(1.5), TimeSpan::FromMinutes(0.25) ...) rounds to the nearest whole
// millisecond, half away from zero, as .NET's DateTime does; AddTicks and TimeSpan ticks are exact.
// AddMonths / AddYears keep the time of day and clamp the day to the end of the target month
// (31 January + 1 month = 28 or 29 February; 29 February + 1 year = 28 February).
//
// Comparison and equality look at the ticks only, never at the Kind.
//
// Formatting (ToString(format)) understands these custom specifiers; every other character is copied:
//   yy yyyy     year (two digits / at least four); y = year % 100 without padding
//   M MM        month 1-12 without / with padding; MMM "Jan", MMMM "January"
//   d dd        day of the month; ddd "Sun", dddd "Sunday"
//   H HH        hour 0-23;  h hh  hour 1-12;  t tt  "A"/"P", "AM"/"PM"
//   m mm  s ss  minute, second
//   f..fffffff  fraction of the second with that many digits; F..FFFFFFF the same without trailing
//               zeros (and without a '.' right before when nothing is left)
//   'text' "text" \c   literal text; %c a one-letter custom format
// A one-letter format is a standard format of the one fixed culture the game runs in (a zh-CN phone,
// ASCII only): "d" yyyy/M/d, "g" yyyy/M/d H:mm, "G" yyyy/M/d H:mm:ss (also ToString()), "t" H:mm,
// "T" H:mm:ss, "s" yyyy-MM-ddTHH:mm:ss, "u" yyyy-MM-dd HH:mm:ssZ.
//
// Parsing: Parse accepts "yyyy-MM-dd", "yyyy/M/d", each optionally followed by a time "H:m" or "H:m:s"
// with an optional fraction ".f" (1 to 7 digits), separated by spaces or a 'T'; surrounding blanks are
// ignored. ParseExact reads the numeric specifiers of the table above plus MMM/MMMM, ddd/dddd and t/tt;
// what the format leaves out stays at 0001-01-01 00:00:00 (two-digit years fall in 1930-2029). Both
// return nothing for text that does not match or names an impossible date or time.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class TimeSpan {
  public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 600'000'000;
    static constexpr std::int64_t TicksPerHour = 36'000'000'000;
    static constexpr std::int64_t TicksPerDay = 864'000'000'000;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);
    static constexpr TimeSpan Zero() { return TimeSpan(0); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    // Components, truncated toward zero (a span of -90 minutes has Hours -1 and Minutes -30).
    int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // Absolute value.
    TimeSpan Duration() const;
    TimeSpan operator-() const;
    TimeSpan operator+(TimeSpan o) const;
    TimeSpan operator-(TimeSpan o) const;
    TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // "[-][d.]hh:mm:ss[.fffffff]": days only when there are any, the fraction only when it is not 0.
    std::string ToString() const;

  private:
    std::int64_t ticks_ = 0;
};

class DateTime {
  public:
    static constexpr std::int64_t MinTicks = 0;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;     // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000; // 1970-01-01 00:00:00

    // 0001-01-01 00:00:00, Unspecified.
    constexpr DateTime() = default;
    // Ticks outside the range are clamped into it.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Components out of range are clamped into range (month to 1..12, day to the month's length, hour
    // to 0..23 ...); TryCreate tells invalid components apart instead.
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime MinValue() { return DateTime(MinTicks); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    // 1970-01-01 00:00:00 UTC plus the given time (Kind Utc).
    static DateTime FromUnixSeconds(std::int64_t seconds);
    static DateTime FromUnixMillis(std::int64_t millis);

    static bool IsLeapYear(int year);
    // 0 for a month outside 1..12 or a year outside 1..9999.
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    // The same ticks with another Kind (no conversion).
    DateTime WithKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }

    // Seconds / milliseconds since 1970-01-01 00:00:00 of this wall-clock value, rounded toward the
    // past. The Kind is not looked at: convert a local time with Clock::ToUtc first.
    std::int64_t ToUnixSeconds() const;
    std::int64_t ToUnixMillis() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // 0 = Sunday ... 6 = Saturday.
    int DayOfWeek() const;
    // 1 ... 366.
    int DayOfYear() const;
    // Midnight of the same day, same Kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const;

    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    DateTime& operator+=(TimeSpan span) { return *this = Add(span); }
    DateTime& operator-=(TimeSpan span) { return *this = Add(-span); }
    constexpr bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
    constexpr std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

    // The general format "G": "yyyy/M/d H:mm:ss".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    static std::optional<DateTime> Parse(std::string_view text,
                                         DateTimeKind kind = DateTimeKind::Unspecified);
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view format,
                                              DateTimeKind kind = DateTimeKind::Unspecified);

  private:
    struct Parts {
        int year, month, day;
    };
    Parts DateParts() const;

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

} // namespace engine
