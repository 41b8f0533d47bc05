/*
 * Checks the calendar type DateTime and its companion TimeSpan: conversion between components,
 * ticks and Unix time, arithmetic, formatting and parsing. Tables hold expected values written out
 * by hand, and round-trip tests feed results back through the inverse operation. Shared rules run
 * through the cases: arithmetic that leaves the range stops at the nearest limit, NaN counts as
 * zero, and TryCreate and the parsers answer invalid input with an empty result.
 */
#include "engine/platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace engine;

namespace {

// Seven fraction digits show single ticks of 100 ns, so a text comparison misses nothing but the
// kind.
std::string Iso(const DateTime& t) { return t.ToString("yyyy-MM-dd HH:mm:ss.fffffff"); }

TEST(DateTimeTest, CalendarFactsOfKnownDates) {
    struct Case {
        int y, mo, d, h, mi, s;
        // Needs 64 bits and a sign: dates before 1970 are negative, and the last day of year 9999
        // lies far beyond 32 bits.
        std::int64_t unix;
        // Weekdays count from Sunday as 0, so Thursday 1 January 1970 is 4. Days of the year count
        // from 1: 29 February 2000 is 31 + 29 = 60, and 1 March 1900 is also 60 because that year
        // had no leap day.
        int dayOfWeek, dayOfYear;
    };
    // Unix times, weekdays and day numbers worked out independently.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0, 4, 1},
        {2000, 2, 29, 12, 34, 56, 951827696, 2, 60},      // leap year by the 400 rule
        {2024, 12, 31, 23, 59, 59, 1735689599, 2, 366},   // last day of a leap year
        {1900, 3, 1, 0, 0, 0, -2203891200, 4, 60},        // 1900 is not a leap year
        {2100, 2, 28, 23, 59, 59, 4107542399, 0, 59},     // nor is 2100
        {1, 1, 1, 0, 0, 0, -62135596800, 1, 1},           // first representable day, a Monday
        {9999, 12, 31, 23, 59, 59, 253402300799, 5, 365}, // last representable day
        {2024, 3, 5, 0, 0, 0, 1709596800, 2, 65},
    };
    for (const auto& c : cases) {
        DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        SCOPED_TRACE(Iso(t));
        EXPECT_EQ(t.ToUnixSeconds(), c.unix);
        EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);

        DateTime back = DateTime::FromUnixSeconds(c.unix);
        EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
        // The two differ in kind, Utc against Unspecified, and are still equal because only the
        // ticks are compared.
        EXPECT_EQ(back, t);
        EXPECT_EQ(back.Year(), c.y);
        EXPECT_EQ(back.Month(), c.mo);
        EXPECT_EQ(back.Day(), c.d);
        EXPECT_EQ(back.Hour(), c.h);
        EXPECT_EQ(back.Minute(), c.mi);
        EXPECT_EQ(back.Second(), c.s);
    }
}

TEST(DateTimeTest, EveryDayOfFourHundredYearsRoundTripsThroughItsComponents) {
    // Walks one full Gregorian cycle day by day: components -> ticks -> components must be stable and
    // consecutive, which catches off-by-one errors at every month, year and century boundary.
    DateTime day(1999, 12, 31);
    int year = 1999, month = 12, dom = 31;
    // 400 years hold 400 * 365 + 97 leap days = 146097 days. The two extra steps cross from 2399
    // into 2400, the start of the next cycle.
    for (int i = 0; i < 146097 + 2; ++i) {
        day = day.AddDays(1);
        ++dom;
        // The expected date is carried forward by hand. DaysInMonth is the one thing it takes from
        // the class under test.
        if (dom > DateTime::DaysInMonth(year, month)) {
            dom = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        // ASSERT stops at the first wrong day; otherwise one slip could fail again for every later
        // day of the walk.
        ASSERT_EQ(day.Year(), year) << Iso(day);
        ASSERT_EQ(day.Month(), month) << Iso(day);
        ASSERT_EQ(day.Day(), dom) << Iso(day);
        // The reverse direction: building from components must give the same ticks as adding days.
        ASSERT_EQ(DateTime(year, month, dom), day);
    }
}

TEST(DateTimeTest, UnixMillisecondsRoundTripAndRoundTowardThePast) {
    const std::int64_t cases[] = {0, 1, -1, 999, -999, 1709596800123, -2203891200001};
    for (std::int64_t ms : cases) {
        SCOPED_TRACE(ms);
        DateTime t = DateTime::FromUnixMillis(ms);
        EXPECT_EQ(t.ToUnixMillis(), ms);
        // Integer division would turn -1 / 1000 into 0. The floor gives -1, the second in which
        // that instant lies.
        EXPECT_EQ(t.ToUnixSeconds(), static_cast<std::int64_t>(std::floor(ms / 1000.0)));
    }
    DateTime justBefore = DateTime::FromUnixMillis(-1);
    EXPECT_EQ(Iso(justBefore), "1969-12-31 23:59:59.9990000");
}

// Month and year steps keep the day of the month if it exists and otherwise take the month's last
// day, so 31 January 2024 plus one month is 29 February. Fractional amounts round to the nearest
// millisecond: 1.0006 s is 1000.6 ms and becomes 1001, 0.4 ms becomes 0, and -1.6 ms becomes -2,
// which gives 23:59:59.998 on the day before. AddTicks does not round.
TEST(DateTimeTest, Arithmetic) {
    struct Case {
        const char* what;
        DateTime start;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        DateTime (*op)(const DateTime&);
        const char* expected;
    };
    const Case cases[] = {
        {"month end clamps in a leap year", DateTime(2024, 1, 31, 8, 15, 0),
         [](const DateTime& t) { return t.AddMonths(1); }, "2024-02-29 08:15:00.0000000"},
        {"month end clamps in a common year", DateTime(2023, 1, 31),
         [](const DateTime& t) { return t.AddMonths(1); }, "2023-02-28 00:00:00.0000000"},
        {"backwards into February", DateTime(2024, 3, 31), [](const DateTime& t) { return t.AddMonths(-1); },
         "2024-02-29 00:00:00.0000000"},
        {"across the year, clamped", DateTime(2024, 10, 31), [](const DateTime& t) { return t.AddMonths(4); },
         "2025-02-28 00:00:00.0000000"},
        {"many months back keeps the time", DateTime(2024, 5, 15, 10, 20, 30),
         [](const DateTime& t) { return t.AddMonths(-17); }, "2022-12-15 10:20:30.0000000"},
        {"leap day plus a year", DateTime(2024, 2, 29), [](const DateTime& t) { return t.AddYears(1); },
         "2025-02-28 00:00:00.0000000"},
        {"leap day plus four years", DateTime(2000, 2, 29), [](const DateTime& t) { return t.AddYears(4); },
         "2004-02-29 00:00:00.0000000"},
        {"leap day to a century that is not leap", DateTime(2096, 2, 29),
         [](const DateTime& t) { return t.AddYears(4); }, "2100-02-28 00:00:00.0000000"},
        {"day after 28 February of a leap year", DateTime(2024, 2, 28, 23, 0, 0),
         [](const DateTime& t) { return t.AddDays(1); }, "2024-02-29 23:00:00.0000000"},
        {"an hour back over new year", DateTime(2025, 1, 1, 0, 30, 0),
         [](const DateTime& t) { return t.AddHours(-1); }, "2024-12-31 23:30:00.0000000"},
        {"negative offset of -330 minutes", DateTime(2024, 1, 1, 2, 0, 0),
         [](const DateTime& t) { return t.AddMinutes(-330); }, "2023-12-31 20:30:00.0000000"},
        {"positive offset of +480 minutes", DateTime(2024, 3, 4, 16, 0, 0),
         [](const DateTime& t) { return t.AddMinutes(480); }, "2024-03-05 00:00:00.0000000"},
        {"fractional days", DateTime(2024, 3, 4), [](const DateTime& t) { return t.AddDays(1.75); },
         "2024-03-05 18:00:00.0000000"},
        {"fractional seconds round to the millisecond", DateTime(2024, 3, 4),
         [](const DateTime& t) { return t.AddSeconds(1.0006); }, "2024-03-04 00:00:01.0010000"},
        {"below half a millisecond is lost", DateTime(2024, 3, 4),
         [](const DateTime& t) { return t.AddSeconds(0.0004); }, "2024-03-04 00:00:00.0000000"},
        {"negative fractions round away from zero", DateTime(2024, 3, 4),
         [](const DateTime& t) { return t.AddMilliseconds(-1.6); }, "2024-03-03 23:59:59.9980000"},
        {"ticks are exact", DateTime(2024, 3, 4), [](const DateTime& t) { return t.AddTicks(1); },
         "2024-03-04 00:00:00.0000001"},
        {"past the last day stops there", DateTime(9999, 12, 15),
         [](const DateTime& t) { return t.AddMonths(1); }, "9999-12-31 23:59:59.9999999"},
        {"before the first day stops there", DateTime(1, 1, 15),
         [](const DateTime& t) { return t.AddMonths(-1); }, "0001-01-01 00:00:00.0000000"},
        {"huge day counts saturate", DateTime(2024, 3, 4), [](const DateTime& t) { return t.AddDays(1e300); },
         "9999-12-31 23:59:59.9999999"},
        {"NaN changes nothing", DateTime(2024, 3, 4),
         [](const DateTime& t) { return t.AddHours(std::numeric_limits<double>::quiet_NaN()); },
         "2024-03-04 00:00:00.0000000"},
    };
    for (const auto& c : cases) {
        // The label identifies the row, since every row fails at this same line.
        EXPECT_EQ(Iso(c.op(c.start)), c.expected) << c.what;
    }
}

TEST(DateTimeTest, DifferencesAreTimeSpans) {
    // From 28 February to 1 March is two days in a leap year and one in a common year.
    EXPECT_EQ((DateTime(2024, 3, 1) - DateTime(2024, 2, 28)).TotalDays(), 2.0);
    EXPECT_EQ((DateTime(2023, 3, 1) - DateTime(2023, 2, 28)).TotalDays(), 1.0);

    TimeSpan back = DateTime(2024, 3, 4, 10, 0, 0) - DateTime(2024, 3, 4, 11, 30, 0);
    EXPECT_EQ(back.TotalMinutes(), -90.0);
    // Components truncate toward zero.
    EXPECT_EQ(back.Hours(), -1);
    // Both parts carry the sign: -90 minutes is -1 hour and -30 minutes, not -2 hours and +30
    // minutes.
    EXPECT_EQ(back.Minutes(), -30);
    // Duration() drops the sign. With three arguments TimeSpan takes hours, minutes and seconds.
    EXPECT_EQ(back.Duration(), TimeSpan(1, 30, 0));

    TimeSpan span = DateTime(2024, 3, 6, 1, 2, 3, 4) - DateTime(2024, 3, 4);
    EXPECT_EQ(span.Days(), 2);
    EXPECT_EQ(span.Hours(), 1);
    EXPECT_EQ(span.Minutes(), 2);
    EXPECT_EQ(span.Seconds(), 3);
    EXPECT_EQ(span.Milliseconds(), 4);
    // 1:02:03.004 is 3600 + 120 + 3 + 0.004 seconds, on top of two full days.
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 2 * 86400 + 3723.004);

    DateTime start(2024, 3, 4, 12, 0, 0);
    // With four arguments the first is days, so 36 hours equal one day and twelve hours.
    EXPECT_EQ(start + TimeSpan::FromHours(36) - start, TimeSpan(1, 12, 0, 0));
}

// Equality looks at ticks alone, so 05:06:07 UTC equals 05:06:07 local even where these are
// different instants. Code that mixes kinds has to convert before it compares. Arithmetic and
// Date() hand the kind on to their result.
TEST(DateTimeTest, KindIsCarriedButNotCompared) {
    DateTime utc(2024, 3, 4, 5, 6, 7, DateTimeKind::Utc);
    DateTime local = utc.WithKind(DateTimeKind::Local);
    EXPECT_EQ(utc, local);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.AddDays(1).Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.AddMonths(1).Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.Date().Kind(), DateTimeKind::Local);
    // Parse attaches the kind it is given; it does not shift the time.
    EXPECT_EQ(DateTime::Parse("2024-03-04", DateTimeKind::Utc)->Kind(), DateTimeKind::Utc);
    EXPECT_LT(utc, utc.AddTicks(1));
}

// There are two ways in: TryCreate refuses components outside the calendar, while the constructor
// pulls each one to its nearest valid value.
TEST(DateTimeTest, ComponentsAreValidatedOrClamped) {
    EXPECT_FALSE(DateTime::TryCreate(2023, 2, 29));
    EXPECT_TRUE(DateTime::TryCreate(2024, 2, 29));
    EXPECT_FALSE(DateTime::TryCreate(2024, 4, 31));
    EXPECT_FALSE(DateTime::TryCreate(0, 1, 1));
    EXPECT_FALSE(DateTime::TryCreate(10000, 1, 1));
    // Hour 24 is not accepted as the end of the day.
    EXPECT_FALSE(DateTime::TryCreate(2024, 1, 1, 24, 0, 0));
    EXPECT_FALSE(DateTime::TryCreate(2024, 1, 1, 0, 0, 0, 1000));

    // The day is limited by the month already chosen: 31 becomes 28 in February 2023. Hour 25
    // becomes 23, minute 61 becomes 59 and second -5 becomes 0.
    EXPECT_EQ(Iso(DateTime(2023, 2, 31, 25, 61, -5)), "2023-02-28 23:59:00.0000000");
    EXPECT_EQ(Iso(DateTime(-3, 0, 0)), "0001-01-01 00:00:00.0000000");
    // The constructor with a single number takes ticks and clamps them to the range in the same
    // way.
    EXPECT_EQ(DateTime(std::numeric_limits<std::int64_t>::max()), DateTime::MaxValue());
    EXPECT_EQ(DateTime(-1), DateTime::MinValue());

    EXPECT_EQ(DateTime(2024, 7, 9, 13, 14, 15).Date(), DateTime(2024, 7, 9));
    EXPECT_EQ(DateTime(2024, 7, 9, 13, 14, 15, 16).TimeOfDay(), TimeSpan(0, 13, 14, 15, 16));
}

TEST(DateTimeTest, Formats) {
    // 1234000 ticks of 100 ns are 0.1234 s. Three digits must cut this to .123, while capital F
    // drops trailing zeros and, with no fraction at all, the point before it too.
    DateTime t = DateTime(2024, 3, 5, 7, 8, 9).AddTicks(123'4000); // .1234 s
    // Its year 2009 shows the difference between "yy", which gives 09, and "y", which gives 9.
    DateTime evening(2009, 11, 22, 19, 5, 0);
    // Hour 0 has to appear as 12 on the 12-hour clock.
    DateTime midnight(2024, 3, 5, 0, 30, 0);
    struct Case {
        DateTime value;
        // A single letter names a standard format, and a leading % makes it a custom pattern
        // instead: "d" gives 2024/3/5 but "%d" gives 5. Quoted text and characters after a
        // backslash are copied as they stand, even if they look like fields.
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {t, "yyyy-MM-dd HH:mm:ss", "2024-03-05 07:08:09"},
        {t, "yyyyMMdd", "20240305"},
        {t, "yyyy/M/d", "2024/3/5"},
        {t, "MM-dd", "03-05"},
        {t, "HH:mm:ss", "07:08:09"},
        {t, "mm:ss", "08:09"},
        {t, "M月d日", "3月5日"},
        {t, "HH:mm:ss.fff", "07:08:09.123"},
        {t, "ss.fffffff", "09.1234000"},
        {t, "ss.FFFFFFF", "09.1234"},
        {DateTime(2024, 3, 5, 7, 8, 9), "ss.FFF", "09"},
        {t, "ddd, dd MMM yyyy", "Tue, 05 Mar 2024"},
        {t, "dddd d MMMM", "Tuesday 5 March"},
        {evening, "h:mm tt", "7:05 PM"},
        {evening, "yy y", "09 9"},
        {midnight, "hh:mm t", "12:30 A"},
        {t, "'yyyy' \\H \"mm\"", "yyyy H mm"},
        {t, "%d", "5"},
        // One-letter standard formats of the fixed culture.
        {t, "", "2024/3/5 7:08:09"},
        {t, "G", "2024/3/5 7:08:09"},
        {t, "d", "2024/3/5"},
        {t, "g", "2024/3/5 7:08"},
        {t, "T", "7:08:09"},
        {t, "t", "7:08"},
        {t, "s", "2024-03-05T07:08:09"},
        {t, "u", "2024-03-05 07:08:09Z"},
        {DateTime(5, 1, 2), "yyyy-MM-dd", "0005-01-02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToString(c.format), c.expected) << "format '" << c.format << "'";
    }
    // No format, the empty format and "G" all give the same text.
    EXPECT_EQ(t.ToString(), "2024/3/5 7:08:09");
}

// Accepts - or / between date parts, a space or T before the time, one-digit fields after the
// year, and spaces around the whole. The time, its seconds and its fraction may be left out. A
// short fraction counts from the left, so .5 is half a second or 5000000 ticks.
TEST(DateTimeTest, ParseAcceptsTheCommonForms) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"2024-03-05 07:08:09", "2024-03-05 07:08:09.0000000"},
        {"2024-03-05", "2024-03-05 00:00:00.0000000"},
        {"2024/3/5 7:8:9", "2024-03-05 07:08:09.0000000"},
        {"2024/3/5 7:08:09", "2024-03-05 07:08:09.0000000"},
        {"2024/12/31 23:59", "2024-12-31 23:59:00.0000000"},
        {"  2024-03-05T07:08:09.5  ", "2024-03-05 07:08:09.5000000"},
        {"2024-02-29 00:00:00.1234567", "2024-02-29 00:00:00.1234567"},
    };
    for (const auto& c : cases) {
        auto parsed = DateTime::Parse(c.text);
        // ASSERT, because the next line dereferences the optional and must not run when it is
        // empty.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(Iso(*parsed), c.expected) << c.text;
        EXPECT_EQ(parsed->Kind(), DateTimeKind::Unspecified);
    }
}

// Covers impossible dates and times as well as wrong shapes: mixed separators, a two-digit year, a
// three-digit month, an hour without minutes, a point without digits and text left over at the
// end.
TEST(DateTimeTest, ParseRefusesWhatIsNotADate) {
    const char* bad[] = {
        "",
        "2024-02-30",
        "2023-02-29",
        "2024-13-01",
        "2024-00-10",
        "2024-03-05 24:00:00",
        "2024-03-05 07:60",
        "2024-03-05 07:08:60",
        "2024-03/05",
        "24-03-05",
        "2024-03-05x",
        "2024-03-05 07",
        "2024-03-05 07:08:09.",
        "2024-003-05",
        "2024-03-05 07:08:09 PM",
        "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-03-05", // full-width digits
    };
    for (const char* text : bad) EXPECT_FALSE(DateTime::Parse(text)) << '"' << text << '"';
}

TEST(DateTimeTest, FormatAndParseRoundTrip) {
    // Whole seconds only, because the formats in the loop print no fraction and would lose one on
    // the way.
    const DateTime values[] = {
        DateTime(2024, 3, 5, 7, 8, 9),
        DateTime(1999, 12, 31, 23, 59, 59),
        DateTime(2000, 2, 29),
        DateTime(2024, 11, 1, 12, 0, 0),
        DateTime(1, 1, 1),
        DateTime(9999, 12, 31, 23, 59, 59),
    };
    for (const DateTime& v : values) {
        SCOPED_TRACE(Iso(v));
        // The default text and the fixed "yyyy-MM-dd HH:mm:ss" text both come back through Parse.
        EXPECT_EQ(DateTime::Parse(v.ToString()), v);
        EXPECT_EQ(DateTime::Parse(v.ToString("yyyy-MM-dd HH:mm:ss")), v);
        // The list mixes fields that touch with no separator, English day and month names, and
        // 12-hour clocks that need the AM or PM mark to get the hour back.
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy/M/d H:m:s", "G", "s", "yyyyMMddHHmmss",
                              "dddd, MMMM d, yyyy h:mm:ss tt", "ddd dd MMM yyyy hh:mm:ss t"}) {
            // An optional compared with a value is unequal when empty, so a refused parse fails
            // the check without being dereferenced.
            EXPECT_EQ(DateTime::ParseExact(v.ToString(f), f), v) << f;
        }
        // This format carries no time, so only the date comes back.
        EXPECT_EQ(DateTime::ParseExact(v.ToString("yyyyMMdd"), "yyyyMMdd"), v.Date());
    }
    // 1234567 ticks are .1234567 s, which fills all seven fraction digits.
    DateTime withFraction = DateTime(2024, 3, 5, 7, 8, 9).AddTicks(1'234'567);
    EXPECT_EQ(DateTime::ParseExact(withFraction.ToString("yyyy-MM-dd HH:mm:ss.fffffff"),
                                   "yyyy-MM-dd HH:mm:ss.fffffff"),
              withFraction);
    EXPECT_EQ(DateTime::Parse(withFraction.ToString("yyyy-MM-dd HH:mm:ss.fffffff")), withFraction);
}

// The text has to fit the whole format with nothing left over, and redundant fields must agree: a
// weekday name is checked against the date, and AM against a 24-hour value of 13.
TEST(DateTimeTest, ParseExactRefusesMismatches) {
    struct Case {
        const char* text;
        const char* format;
    };
    const Case cases[] = {
        {"20240230", "yyyyMMdd"},                 // no such day
        {"2024035", "yyyyMMdd"},                  // too short
        {"202403055", "yyyyMMdd"},                // text left over
        {"Mon, 05 Mar 2024", "ddd, dd MMM yyyy"}, // 5 March 2024 was a Tuesday
        {"13:00 PM", "hh:mm tt"},                 // 12-hour field above 12
        {"13:00 AM", "HH:mm tt"},                 // designator disagrees with the hour
        {"2024-03-05", "yyyy/MM/dd"},             // literal differs
        {"05 Foo 2024", "dd MMM yyyy"},           // unknown month name
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DateTime::ParseExact(c.text, c.format)) << c.text << " / " << c.format;
    // 12 AM is hour 0 and 12 PM is hour 12. The format names no date, so only the hour is checked.
    EXPECT_EQ(DateTime::ParseExact("12:30 AM", "hh:mm tt")->Hour(), 0);
    EXPECT_EQ(DateTime::ParseExact("12:30 PM", "hh:mm tt")->Hour(), 12);
    // Two-digit years split between 29 and 30: up to 29 goes to the 2000s, and 30 goes to the
    // 1900s.
    EXPECT_EQ(DateTime::ParseExact("29", "yy")->Year(), 2029);
    EXPECT_EQ(DateTime::ParseExact("30", "yy")->Year(), 1930);
}

TEST(DateTimeTest, TimeSpanTextAndLimits) {
    struct Case {
        TimeSpan span;
        const char* expected;
    };
    // Days appear only when there are any, so 36 hours print as 1.12:00:00. A fraction is printed
    // with seven digits or not at all, and a single sign stands in front. The smallest span is a
    // special case because its magnitude does not fit in a signed 64-bit number.
    const Case cases[] = {
        {TimeSpan(), "00:00:00"},
        {TimeSpan::FromSeconds(1.5), "00:00:01.5000000"},
        {TimeSpan(-1, -30, 0), "-01:30:00"},
        {TimeSpan(1, 2, 3, 4, 5), "1.02:03:04.0050000"},
        {TimeSpan(36, 0, 0), "1.12:00:00"},
        {TimeSpan(std::numeric_limits<std::int64_t>::min()), "-10675199.02:48:05.4775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.span.ToString(), c.expected);

    const TimeSpan max(std::numeric_limits<std::int64_t>::max());
    const TimeSpan min(std::numeric_limits<std::int64_t>::min());
    // Sums and differences stop at the limits; wrapping round would turn a huge span into one of
    // the opposite sign.
    EXPECT_EQ(max + TimeSpan(1), max);
    EXPECT_EQ(min - TimeSpan(1), min);
    EXPECT_EQ(TimeSpan(0) - min, max);
    // The exact result would be one tick more than max can hold, so negation stops at max.
    EXPECT_EQ(-min, max);
    EXPECT_EQ(TimeSpan::FromDays(1e300), max);
    // The range covers about 10.7 million days, and the largest int is about 2.1 billion.
    EXPECT_EQ(TimeSpan(std::numeric_limits<int>::max(), 0, 0, 0), max);
    EXPECT_EQ(TimeSpan::FromMinutes(std::nan("")), TimeSpan());
}

} // namespace
