/*
 * Implements a time span and a calendar date-time, both held as one 64-bit count of ticks, ten
 * million to the second. Calendar fields are not stored: constructors turn them into ticks, and
 * DateParts works them out again whenever they are asked for. Arithmetic saturates instead of
 * overflowing, and a DateTime is then clamped to its own range, so adding too much gives the first
 * or last date rather than an error. Formatting and ParseExact walk the same pattern language, run
 * by run, while Parse reads a fixed year-first layout; both parsers give no value for bad input.
 */
#include "engine/platform/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Entry m - 1 holds the days before month m and entry m the days up to its end, so their
// difference is the month's length. The thirteenth entry makes this work for December and ends the
// month search in DateParts.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// A sum can only overflow when both operands have the same sign, so the sign of b alone tells
// which end was passed.
std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kInt64Max : kInt64Min;
    return r;
}

// An overflowing product has two nonzero operands, so comparing their signs is enough to pick the
// end.
std::int64_t SatMul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
    return r;
}

std::int64_t ClampTicks(std::int64_t t) { return std::clamp(t, DateTime::MinTicks, DateTime::MaxTicks); }

// Days from 0001-01-01 to January 1st of `year`.
std::int64_t DaysToYear(int year) {
    // Counts the full years before `year`, one leap day for each fourth, less the centuries, plus
    // every 400th. For 2001, y is 2000 and the result is 730000 + 500 - 20 + 5 = 730485 days.
    std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Assumes valid components.
std::int64_t DateToTicks(int year, int month, int day) {
    const int* table = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return (DaysToYear(year) + table[month - 1] + day - 1) * TimeSpan::TicksPerDay;
}

std::int64_t TimeToTicks(int hour, int minute, int second) {
    return (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TimeSpan::TicksPerSecond;
}

// value * scale milliseconds, rounded to a whole millisecond (half away from zero), as ticks. Saturates;
// NaN gives 0.
std::int64_t RoundedMillisToTicks(double value, double scale) {
    // Adding half a millisecond away from zero lets the truncating cast do the rounding: 0.0005 s
    // becomes 0.5, then 1.0, so 1 ms; 0.4 ms becomes 0.9, so 0.
    double millis = value * scale;
    if (std::isnan(millis)) return 0;
    millis += millis >= 0 ? 0.5 : -0.5;
    // The limits are tested before the cast because converting a double outside the integer's
    // range is undefined. Infinities end here as well.
    constexpr double limit = static_cast<double>(kInt64Max / TimeSpan::TicksPerMillisecond);
    if (millis >= limit) return kInt64Max;
    if (millis <= -limit) return kInt64Min;
    return static_cast<std::int64_t>(millis) * TimeSpan::TicksPerMillisecond;
}

// Plain division truncates towards zero, which would put instants just before the epoch into
// second 0. Here -1 tick divided by ten million gives q = 0 with a remainder, so the result is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The zeros go after the sign and minDigits does not count it: -5 with two digits gives "-05". The
// value must not be the smallest int64, which cannot be negated; the callers here pass no negative
// numbers.
void AppendNumber(std::string& out, std::int64_t value, int minDigits) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

std::string_view StandardPattern(char c) {
    switch (c) {
    case 'd':
        return "yyyy/M/d";
    case 'g':
        return "yyyy/M/d H:mm";
    case 'G':
        return "yyyy/M/d H:mm:ss";
    case 't':
        return "H:mm";
    case 'T':
        return "H:mm:ss";
    case 's':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 'u':
        return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    default:
        return {};
    }
}

// A one-letter format is a standard one when it names one; otherwise it is read as custom.
std::string_view ResolveFormat(std::string_view format) {
    if (format.empty()) return StandardPattern('G');
    // A standard letter wins over the custom specifier of the same name: "d" gives the whole date.
    // "%d" is two characters long, so it gets past this test, and the format loops then skip the
    // '%' and use d alone as the day.
    if (format.size() == 1) {
        auto p = StandardPattern(format[0]);
        if (!p.empty()) return p;
    }
    return format;
}

std::size_t RunLength(std::string_view s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) ++n;
    return n;
}

// Copies a quoted literal starting at s[i] (the quote) to `out`; returns the index after it.
std::size_t ReadQuoted(std::string_view s, std::size_t i, std::string& out) {
    // A backslash inside the quotes takes the next character as it is, so the quote itself can be
    // included. A literal without a closing quote runs to the end of the format and is no error.
    char q = s[i++];
    while (i < s.size() && s[i] != q) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i++];
    }
    return i < s.size() ? i + 1 : i;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs pos <= text.size(), or the unsigned subtraction wraps. The parser keeps to this because it
// moves pos only over characters it has matched.
bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
    if (text.size() - pos < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (Lower(text[pos + k]) != Lower(word[k])) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads between minDigits and maxDigits ASCII digits (greedy).
bool ReadDigits(std::string_view text, std::size_t& pos, int minDigits, int maxDigits, int& value) {
    // On failure neither pos nor value changes. With minDigits 0, finding no digit succeeds and
    // gives 0, which the F specifier relies on.
    int n = 0;
    int v = 0;
    while (n < maxDigits && pos + n < text.size() && IsDigit(text[pos + n])) {
        v = v * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n < minDigits) return false;
    pos += n;
    value = v;
    return true;
}

// Reads one of the names (full names when `full`, else their first three letters); index or -1.
int ReadName(std::string_view text, std::size_t& pos, const char* const* names, int count, bool full) {
    // No name here is a prefix of another in its list, nor are two short forms equal, so the first
    // match is the only one. A short form stops after three letters: "January" leaves "uary" for
    // the next part of the format.
    for (int k = 0; k < count; ++k) {
        std::string_view name = names[k];
        if (!full) name = name.substr(0, 3);
        if (StartsWithNoCase(text, pos, name)) {
            pos += name.size();
            return k;
        }
    }
    return -1;
}

int Pow10(int n) {
    int p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

} // namespace

// ---- TimeSpan ----

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

// Parts may be negative or larger than their usual range and are simply summed: 25 hours and -30
// minutes give 24 hours 30 minutes. Each product and each sum saturates on its own.
TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    std::int64_t t = SatMul(days, TicksPerDay);
    t = SatAdd(t, SatMul(hours, TicksPerHour));
    t = SatAdd(t, SatMul(minutes, TicksPerMinute));
    t = SatAdd(t, SatMul(seconds, TicksPerSecond));
    ticks_ = SatAdd(t, SatMul(milliseconds, TicksPerMillisecond));
}

// The five factories differ only in their scale to milliseconds, so anything finer than a whole
// millisecond is rounded away, whatever the unit.
TimeSpan TimeSpan::FromMilliseconds(double value) { return TimeSpan(RoundedMillisToTicks(value, 1)); }
TimeSpan TimeSpan::FromSeconds(double value) { return TimeSpan(RoundedMillisToTicks(value, 1e3)); }
TimeSpan TimeSpan::FromMinutes(double value) { return TimeSpan(RoundedMillisToTicks(value, 6e4)); }
TimeSpan TimeSpan::FromHours(double value) { return TimeSpan(RoundedMillisToTicks(value, 3.6e6)); }
TimeSpan TimeSpan::FromDays(double value) { return TimeSpan(RoundedMillisToTicks(value, 8.64e7)); }

TimeSpan TimeSpan::Duration() const { return ticks_ < 0 ? -*this : *this; }
// The smallest value has no positive counterpart, so it becomes the largest; Duration relies on
// this to never return a negative span.
TimeSpan TimeSpan::operator-() const { return TimeSpan(ticks_ == kInt64Min ? kInt64Max : -ticks_); }
TimeSpan TimeSpan::operator+(TimeSpan o) const { return TimeSpan(SatAdd(ticks_, o.ticks_)); }
TimeSpan TimeSpan::operator-(TimeSpan o) const {
    std::int64_t r;
    // Not written as adding -o, since negating the smallest span saturates and would make the
    // result one tick off. Subtraction only overflows when the signs differ, so a negative o means
    // the top end.
    if (__builtin_sub_overflow(ticks_, o.ticks_, &r)) return TimeSpan(o.ticks_ < 0 ? kInt64Max : kInt64Min);
    return TimeSpan(r);
}

// Days appear only when there are some, and a fraction always with seven digits: one day, 2 h, 3
// min and 4.5 s print as "1.02:03:04.5000000".
std::string TimeSpan::ToString() const {
    std::string out;
    // Magnitude as unsigned so that the most negative span prints too.
    std::uint64_t mag =
        ticks_ < 0 ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
    if (ticks_ < 0) out += '-';
    std::uint64_t days = mag / TicksPerDay;
    std::uint64_t rest = mag % TicksPerDay;
    if (days > 0) out += std::to_string(days) + ".";
    AppendNumber(out, static_cast<std::int64_t>(rest / TicksPerHour), 2);
    out += ':';
    AppendNumber(out, static_cast<std::int64_t>(rest / TicksPerMinute % 60), 2);
    out += ':';
    AppendNumber(out, static_cast<std::int64_t>(rest / TicksPerSecond % 60), 2);
    std::uint64_t fraction = rest % TicksPerSecond;
    if (fraction != 0) {
        out += '.';
        AppendNumber(out, static_cast<std::int64_t>(fraction), 7);
    }
    return out;
}

// ---- DateTime: construction ----

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ClampTicks(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // The day is clamped last because its upper bound depends on the year and month, and
    // DaysInMonth returns 0 for invalid ones, which would give clamp an upper bound below its
    // lower one. 2023-02-31 becomes 2023-02-28.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    ticks_ = DateToTicks(year, month, day) +
             TimeToTicks(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), std::clamp(second, 0, 59)) +
             static_cast<std::int64_t>(std::clamp(millisecond, 0, 999)) * TimeSpan::TicksPerMillisecond;
}

// Refuses what the constructor would silently clamp. Both parsers go through here, so that text
// such as 2023-02-30 or a second of 60 fails instead of turning into a nearby time.
std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    return DateTime(year, month, day, hour, minute, second, millisecond, kind);
}

// A count too large for 64-bit ticks saturates first and is then clamped by the constructor, so
// extreme input gives the first or last DateTime.
DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    return DateTime(SatAdd(UnixEpochTicks, SatMul(seconds, TimeSpan::TicksPerSecond)), DateTimeKind::Utc);
}

DateTime DateTime::FromUnixMillis(std::int64_t millis) {
    return DateTime(SatAdd(UnixEpochTicks, SatMul(millis, TimeSpan::TicksPerMillisecond)), DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DateTime::DaysInMonth(int year, int month) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
    const int* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return table[month] - table[month - 1];
}

// Rounds down, so half a second before the epoch is second -1, not 0.
std::int64_t DateTime::ToUnixSeconds() const {
    return FloorDiv(ticks_ - UnixEpochTicks, TimeSpan::TicksPerSecond);
}

std::int64_t DateTime::ToUnixMillis() const {
    return FloorDiv(ticks_ - UnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

// ---- DateTime: components ----

DateTime::Parts DateTime::DateParts() const {
    // Split the day number into 400-, 100-, 4- and 1-year cycles (the last year of a 100- or 1-year
    // cycle run is the leap day's home, hence the caps at 3).
    std::int64_t n = ticks_ / TimeSpan::TicksPerDay;
    // 400 years have 146097 days, 100 years 36524, 4 years 1461. The 4-year step needs no cap: at
    // most 36524 days are left there, and 36524 / 1461 is 24.
    std::int64_t y400 = n / 146097;
    n -= y400 * 146097;
    std::int64_t y100 = std::min<std::int64_t>(n / 36524, 3);
    n -= y100 * 36524;
    std::int64_t y4 = n / 1461;
    n -= y4 * 1461;
    // Example: 0004-12-31 has n = 1460, and 1460 / 365 is 4. Without the cap this would be day 1
    // of year 5; with it, y1 is 3 and n is 365, which the leap table resolves to December 31.
    std::int64_t y1 = std::min<std::int64_t>(n / 365, 3);
    n -= y1 * 365;
    int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // n is now the zero-based day of the year and always below table[12], so the search ends by
    // December at the latest.
    int month = 1;
    while (n >= table[month]) ++month;
    return {year, month, static_cast<int>(n - table[month - 1] + 1)};
}

int DateTime::Year() const { return DateParts().year; }
int DateTime::Month() const { return DateParts().month; }
int DateTime::Day() const { return DateParts().day; }
// Time fields need no calendar work: ticks start at a midnight and each day has the same length,
// so division and remainder are enough.
int DateTime::Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }

int DateTime::DayOfYear() const {
    return static_cast<int>(ticks_ / TimeSpan::TicksPerDay - DaysToYear(Year())) + 1;
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
TimeSpan DateTime::TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

// ---- DateTime: arithmetic ----

DateTime DateTime::Add(TimeSpan span) const { return DateTime(SatAdd(ticks_, span.Ticks()), kind_); }
// The sum saturates and the constructor then clamps it to the DateTime range. A result stopped at
// an end does not come back when the same amount is subtracted.
DateTime DateTime::AddTicks(std::int64_t ticks) const { return DateTime(SatAdd(ticks_, ticks), kind_); }
DateTime DateTime::AddMilliseconds(double value) const { return AddTicks(RoundedMillisToTicks(value, 1)); }
DateTime DateTime::AddSeconds(double value) const { return AddTicks(RoundedMillisToTicks(value, 1e3)); }
DateTime DateTime::AddMinutes(double value) const { return AddTicks(RoundedMillisToTicks(value, 6e4)); }
DateTime DateTime::AddHours(double value) const { return AddTicks(RoundedMillisToTicks(value, 3.6e6)); }
// A day is 24 hours here and the Kind is kept, so no change of zone offset is taken into account
// for local values.
DateTime DateTime::AddDays(double value) const { return AddTicks(RoundedMillisToTicks(value, 8.64e7)); }

DateTime DateTime::AddMonths(int months) const {
    Parts p = DateParts();
    // Months are counted from January of year 0, so the valid range is 12 to 119999. For
    // 2024-01-31 plus one month, the index is 24289, which gives year 2024 and month 2. The sum is
    // 64-bit, so no int argument overflows it.
    std::int64_t index = static_cast<std::int64_t>(p.year) * 12 + (p.month - 1) + months;
    // Past either end the whole value goes to that end; the day and time of day are not kept.
    if (index < 12) return DateTime(MinTicks, kind_);
    if (index > 9999LL * 12 + 11) return DateTime(MaxTicks, kind_);
    int year = static_cast<int>(index / 12);
    int month = static_cast<int>(index % 12) + 1;
    // A day the target month lacks becomes its last one, so January 31 plus one month is February
    // 29 in 2024. Going one month back then gives January 29, not 31.
    int day = std::min(p.day, DaysInMonth(year, month));
    return DateTime(DateToTicks(year, month, day) + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // Large counts saturate instead of overflowing the month count.
    int clamped = std::clamp(years, -10000, 10000);
    // 10000 years exceed the whole range, so the clamp never changes a result. Going through
    // AddMonths turns 2024-02-29 plus one year into 2025-02-28.
    return AddMonths(clamped * 12);
}

// ---- DateTime: formatting ----

std::string DateTime::ToString() const { return ToString("G"); }

// Each run of one letter is a single specifier, and its length picks the width or the name form:
// "ddd d MMM" for 2024-03-05 gives "Tue 5 Mar".
std::string DateTime::ToString(std::string_view format) const {
    std::string_view f = ResolveFormat(format);
    Parts p = DateParts();
    int hour = Hour();
    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '\'' || c == '"') {
            i = ReadQuoted(f, i, out);
            continue;
        }
        if (c == '\\') {
            // A backslash at the very end adds nothing; the step of two then passes the end and
            // stops the loop.
            if (i + 1 < f.size()) out += f[i + 1];
            i += 2;
            continue;
        }
        if (c == '%') {
            ++i;
            continue;
        }
        std::size_t n = RunLength(f, i);
        int count = static_cast<int>(n);
        switch (c) {
        case 'y':
            // One or two letters give the last two digits of the year, so 2005 is "5" or "05";
            // longer runs pad the full year to the run's length.
            if (count <= 2)
                AppendNumber(out, p.year % 100, count);
            else
                AppendNumber(out, p.year, count);
            break;
        case 'M':
            if (count <= 2)
                AppendNumber(out, p.month, count);
            else
                out +=
                    std::string_view(kMonthNames[p.month - 1]).substr(0, count == 3 ? 3 : std::string::npos);
            break;
        case 'd':
            if (count <= 2)
                AppendNumber(out, p.day, count);
            else
                out += std::string_view(kDayNames[DayOfWeek()]).substr(0, count == 3 ? 3 : std::string::npos);
            break;
        case 'H':
            AppendNumber(out, hour, std::min(count, 2));
            break;
        case 'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, std::min(count, 2));
            break;
        case 'm':
            AppendNumber(out, Minute(), std::min(count, 2));
            break;
        case 's':
            AppendNumber(out, Second(), std::min(count, 2));
            break;
        case 'f':
        case 'F': {
            int digits = std::min(count, 7);
            std::string text;
            // Dividing cuts the fraction instead of rounding it, so a time never shows a later
            // second: .1299 with "ff" gives "12". It goes to its own string so that trimming zeros
            // for F cannot eat digits written earlier.
            AppendNumber(text, ticks_ % TimeSpan::TicksPerSecond / Pow10(7 - digits), digits);
            if (c == 'F') {
                while (!text.empty() && text.back() == '0') text.pop_back();
                // When F has nothing left to show, the dot before it goes too: "ss.FFF" on a whole
                // second 5 gives "05".
                if (text.empty() && !out.empty() && out.back() == '.') out.pop_back();
            }
            out += text;
            break;
        }
        case 't':
            out += count == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
            break;
        default:
            // Characters with no meaning as a specifier, such as '-' or ':', are copied as often
            // as they occur.
            out.append(n, c);
            break;
        }
        i += n;
    }
    return out;
}

// ---- DateTime: parsing ----

std::optional<DateTime> DateTime::Parse(std::string_view text, DateTimeKind kind) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);

    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (!ReadDigits(text, pos, 4, 4, year) || pos >= text.size()) return std::nullopt;
    // The separator is remembered because the second one must be the same: "2024-3/5" is refused.
    char sep = text[pos];
    if (sep != '-' && sep != '/') return std::nullopt;
    ++pos;
    if (!ReadDigits(text, pos, 1, 2, month)) return std::nullopt;
    if (pos >= text.size() || text[pos] != sep) return std::nullopt;
    ++pos;
    if (!ReadDigits(text, pos, 1, 2, day)) return std::nullopt;

    // The time is optional and a date alone means midnight. Trailing blanks are already gone, so a
    // blank here must lead to a time.
    if (pos < text.size()) {
        if (text[pos] == 'T') {
            ++pos;
        } else if (isBlank(text[pos])) {
            while (pos < text.size() && isBlank(text[pos])) ++pos;
        } else {
            return std::nullopt;
        }
        if (!ReadDigits(text, pos, 1, 2, hour)) return std::nullopt;
        if (pos >= text.size() || text[pos] != ':') return std::nullopt;
        ++pos;
        if (!ReadDigits(text, pos, 1, 2, minute)) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ReadDigits(text, pos, 1, 2, second)) return std::nullopt;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                int digits = 0;
                // Stops after seven digits, the finest a tick can hold; an eighth stays unread and
                // makes the end check below fail.
                while (pos < text.size() && IsDigit(text[pos]) && digits < 7) {
                    fraction = fraction * 10 + (text[pos++] - '0');
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
                // Scales the digits read to ticks: ".25" is 25 with two digits, times 10^5, so
                // 2500000 ticks.
                fraction *= Pow10(7 - digits);
            }
        }
        // Nothing may follow the time, so a zone suffix such as "Z" is refused; the Kind comes
        // from the caller alone.
        if (pos != text.size()) return std::nullopt;
    }
    auto date = TryCreate(year, month, day, hour, minute, second, 0, kind);
    if (!date) return std::nullopt;
    // The fraction is added as ticks, since the millisecond argument would lose the last four
    // digits.
    return date->AddTicks(fraction);
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view format,
                                             DateTimeKind kind) {
    std::string_view f = ResolveFormat(format);
    // Fields the format does not mention keep these values, so a time-only format gives a time on
    // 0001-01-01.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int hour12 = -1;   // set when an h specifier was read
    int meridiem = -1; // 0 AM, 1 PM when a t specifier was read
    int dayOfWeek = -1;
    std::int64_t fraction = 0;
    std::size_t pos = 0;
    std::size_t i = 0;
    auto matchLiteral = [&](std::string_view lit) {
        // Literals must match exactly, case included. If too little text is left, substr returns a
        // shorter piece and the comparison fails.
        if (text.substr(pos, lit.size()) != lit) return false;
        pos += lit.size();
        return true;
    };
    while (i < f.size()) {
        char c = f[i];
        if (c == '\'' || c == '"') {
            std::string lit;
            i = ReadQuoted(f, i, lit);
            if (!matchLiteral(lit)) return std::nullopt;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < f.size() && !matchLiteral(f.substr(i + 1, 1))) return std::nullopt;
            i += 2;
            continue;
        }
        if (c == '%') {
            ++i;
            continue;
        }
        std::size_t n = RunLength(f, i);
        int count = static_cast<int>(n);
        bool ok = true;
        switch (c) {
        case 'y':
            if (count <= 2) {
                int yy = 0;
                ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, yy);
                // Two-digit years fall in 1930 ... 2029.
                year = yy < 30 ? 2000 + yy : 1900 + yy;
            } else {
                // "yyy" takes three or four digits and "yyyy" exactly four, so "yyyyMMdd" can be
                // read without separators.
                ok = ReadDigits(text, pos, count, std::max(count, 4), year);
            }
            break;
        case 'M':
            if (count <= 2) {
                // Reading is greedy and never steps back: "Mdd" on "305" takes 30 as the month,
                // and dd then fails with one digit left.
                ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, month);
            } else {
                int k = ReadName(text, pos, kMonthNames, 12, count > 3);
                ok = k >= 0;
                month = k + 1;
            }
            break;
        case 'd':
            if (count <= 2) {
                ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, day);
            } else {
                // The weekday does not pick the date; it is kept until the date is known and then
                // checked against it.
                dayOfWeek = ReadName(text, pos, kDayNames, 7, count > 3);
                ok = dayOfWeek >= 0;
            }
            break;
        case 'H':
            ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, hour);
            break;
        case 'h':
            // Kept apart from hour because the AM/PM mark may come before or after it; the two are
            // joined after the loop.
            ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, hour12);
            break;
        case 'm':
            ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, minute);
            break;
        case 's':
            ok = ReadDigits(text, pos, count == 1 ? 1 : 2, 2, second);
            break;
        case 'f':
        case 'F': {
            int digits = std::min(count, 7);
            int value = 0;
            std::size_t before = pos;
            ok = ReadDigits(text, pos, c == 'f' ? digits : 0, digits, value);
            // Scales by the digits actually read, since F accepts fewer than the format names:
            // "FFF" on "5" gives 5 times 10^6, half a second.
            if (ok) fraction = static_cast<std::int64_t>(value) * Pow10(7 - static_cast<int>(pos - before));
            break;
        }
        case 't':
            if (count == 1) {
                ok = pos < text.size() && (Lower(text[pos]) == 'a' || Lower(text[pos]) == 'p');
                if (ok) meridiem = Lower(text[pos++]) == 'p' ? 1 : 0;
            } else if (StartsWithNoCase(text, pos, "AM") || StartsWithNoCase(text, pos, "PM")) {
                meridiem = Lower(text[pos]) == 'p' ? 1 : 0;
                pos += 2;
            } else {
                ok = false;
            }
            break;
        default:
            ok = matchLiteral(f.substr(i, n));
            break;
        }
        if (!ok) return std::nullopt;
        i += n;
    }
    // The text is not trimmed here, so a leftover blank is enough to refuse it.
    if (pos != text.size()) return std::nullopt;
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12) return std::nullopt;
        // 12 % 12 is 0, so 12 AM gives 0 and 12 PM gives 12; 3 PM gives 15. Without a designator
        // the hour counts as morning. This replaces an hour read by H.
        hour = hour12 % 12 + (meridiem == 1 ? 12 : 0);
    } else if (meridiem >= 0) {
        // With a 24-hour field the designator has to agree with it.
        if ((hour >= 12) != (meridiem == 1)) return std::nullopt;
    }
    auto date = TryCreate(year, month, day, hour, minute, second, 0, kind);
    if (!date) return std::nullopt;
    // Has to wait for a valid date: "Mon" together with 2024-03-05, a Tuesday, is refused.
    if (dayOfWeek >= 0 && date->DayOfWeek() != dayOfWeek) return std::nullopt;
    return date->AddTicks(fraction);
}

} // namespace engine
