/*
 * Checks a clock that runs either on system time or on a manually set UTC instant, and that
 * derives local time from UTC through a zone offset. The usual path is to freeze the clock with
 * SetManual, choose an offset, move time with Advance and compare Now, Today and UtcNow. Manual
 * mode has to come before Advance, because on system time an advance is refused with a warning.
 * Tests that need the device's zone set the process-wide TZ variable through a scoped guard, so
 * the change ends with the test.
 */
#include "engine/platform/Clock.h"

#include "engine/core/Runtime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

using namespace engine;

namespace {

// Shows neither the fraction nor the kind, so tests check ticks and Kind() separately where those
// matter.
std::string Iso(const DateTime& t) { return t.ToString("yyyy-MM-dd HH:mm:ss"); }

// Sets the C library's zone for the lifetime of the object and puts the old one back afterwards.
class ScopedTz {
  public:
    explicit ScopedTz(const char* tz) {
        // The text is copied because the pointer from getenv can go stale once setenv changes the
        // variable.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    // Empty means TZ was not set at all. The destructor then removes the variable, since an empty
    // TZ would be a setting of its own.
    std::optional<std::string> old_;
};

// Each row freezes UTC, applies the offset and then advances. 15:59:59 UTC at +480 minutes is
// 23:59:59, and one second more must turn both the time and the date. At -330 the same happens at
// 05:29:59 UTC, but the local date is a day behind UTC until then.
TEST(ClockTest, LocalDateFollowsTheManualClockAcrossMidnight) {
    struct Case {
        DateTime utc;
        int offset;
        // In seconds. 3000 takes 00:10 UTC to 01:00 UTC, which at -60 minutes is exactly local
        // midnight.
        double advance;
        const char* local; // expected Now()
    };
    const Case cases[] = {
        {DateTime(2024, 3, 4, 15, 59, 59), 480, 0, "2024-03-04 23:59:59"},
        {DateTime(2024, 3, 4, 15, 59, 59), 480, 1, "2024-03-05 00:00:00"},
        {DateTime(2024, 3, 5, 5, 29, 59), -330, 0, "2024-03-04 23:59:59"},
        {DateTime(2024, 3, 5, 5, 29, 59), -330, 1, "2024-03-05 00:00:00"},
        {DateTime(2024, 12, 31, 15, 59, 30), 480, 45, "2025-01-01 00:00:15"},
        {DateTime(2024, 2, 28, 23, 30, 0), 60, 0, "2024-02-29 00:30:00"},
        {DateTime(2024, 3, 1, 0, 10, 0), -60, 0, "2024-02-29 23:10:00"},
        {DateTime(2024, 3, 1, 0, 10, 0), -60, 3000, "2024-03-01 00:00:00"},
        {DateTime(2023, 6, 30, 23, 0, 0), 0, 2 * 86400.0, "2023-07-02 23:00:00"},
    };
    for (const auto& c : cases) {
        // A new clock for each row, so no offset or advance carries over from the row before.
        Clock clock;
        clock.SetManual(c.utc);
        clock.SetUtcOffsetMinutes(c.offset);
        clock.Advance(c.advance);
        SCOPED_TRACE(Iso(c.utc) + " offset " + std::to_string(c.offset) + " +" + std::to_string(c.advance));
        DateTime now = clock.Now();
        EXPECT_EQ(Iso(now), c.local);
        EXPECT_EQ(now.Kind(), DateTimeKind::Local);
        EXPECT_EQ(clock.Today(), now.Date());
        // DateTime equality ignores the kind, so the comparison above would also pass with a wrong
        // one.
        EXPECT_EQ(clock.Today().Kind(), DateTimeKind::Local);
        EXPECT_EQ(clock.Today().TimeOfDay(), TimeSpan());
        // The offset may shift only the local view; UTC moves by the advance alone.
        EXPECT_EQ(clock.UtcNow(), DateTime(c.utc).AddSeconds(c.advance));
        EXPECT_EQ(clock.UtcNow().Kind(), DateTimeKind::Utc);
        EXPECT_EQ(clock.UtcOffsetMinutes(), c.offset);
    }
}

// The UTC instant is set once and only the offset changes between steps. From 20:00 UTC, +240
// minutes lands on midnight of the 5th while +239 stays at 23:59 on the 4th, so the local date
// must go back as well as forward.
TEST(ClockTest, ChangingTheZoneMovesTheLocalDateButNotUtc) {
    Clock clock;
    const DateTime utc(2024, 3, 4, 20, 0, 0);
    clock.SetManual(utc);
    struct Step {
        int offset;
        const char* local;
        int day;
    };
    const Step steps[] = {
        {0, "2024-03-04 20:00:00", 4},    {240, "2024-03-05 00:00:00", 5}, {239, "2024-03-04 23:59:00", 4},
        {-720, "2024-03-04 08:00:00", 4}, {840, "2024-03-05 10:00:00", 5}, {-330, "2024-03-04 14:30:00", 4},
    };
    for (const auto& s : steps) {
        clock.SetUtcOffsetMinutes(s.offset);
        EXPECT_EQ(Iso(clock.Now()), s.local) << s.offset;
        EXPECT_EQ(clock.Today().Day(), s.day) << s.offset;
        EXPECT_EQ(clock.UtcNow(), utc) << s.offset;
        EXPECT_EQ(clock.UnixMillis(), utc.ToUnixMillis()) << s.offset;
    }
}

// The limit is 840 minutes on either side, so 1000 becomes 840 and -1000 becomes -840. Each
// clamped call logs once, which gives the two warnings.
TEST(ClockTest, OffsetsBeyondFourteenHoursAreClampedWithAWarning) {
    testing_support::LogCapture log;
    Clock clock;
    clock.SetManual(DateTime(2024, 1, 1));
    clock.SetUtcOffsetMinutes(1000);
    EXPECT_EQ(clock.UtcOffsetMinutes(), 840);
    clock.SetUtcOffsetMinutes(-1000);
    EXPECT_EQ(clock.UtcOffsetMinutes(), -840);
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
}

// Works with differences, because the value the steady counter starts from is not known to the
// test.
TEST(ClockTest, AdvanceMovesWallClockAndSteadyCounterTogether) {
    Clock clock;
    clock.SetManual(DateTime(2024, 3, 4, 12, 0, 0));
    const std::int64_t unix0 = clock.UnixMillis();
    const double steady0 = clock.SteadySeconds();
    clock.Advance(1.25);
    // A tick is 100 ns. Advance has to keep it, although DateTime::AddSeconds rounds to whole
    // milliseconds.
    clock.Advance(0.0000001); // one tick
    // The extra tick is less than a millisecond, so the Unix value shows 1250 and only the tick
    // count below reveals it.
    EXPECT_EQ(clock.UnixMillis() - unix0, 1250);
    EXPECT_EQ(clock.UtcNow().Ticks() - DateTime(2024, 3, 4, 12, 0, 1, 250).Ticks(), 1);
    EXPECT_NEAR(clock.SteadySeconds() - steady0, 1.2500001, 1e-9);
    EXPECT_EQ(clock.UnixSeconds(), DateTime(2024, 3, 4, 12, 0, 1).ToUnixSeconds());

    // Setting the wall clock does not touch the steady counter.
    const double steady1 = clock.SteadySeconds();
    clock.SetManual(DateTime(1999, 1, 1));
    EXPECT_EQ(clock.SteadySeconds(), steady1);
    EXPECT_EQ(Iso(clock.UtcNow()), "1999-01-01 00:00:00");
}

// A refused advance must change neither the wall clock nor the steady counter. Three bad durations
// and one advance on system time add up to the four warnings.
TEST(ClockTest, AdvanceRefusesBadDurationsAndSystemTime) {
    testing_support::LogCapture log;
    Clock clock;
    clock.SetManual(DateTime(2024, 3, 4));
    const double bad[] = {-1.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double seconds : bad) {
        // Exact comparison works because in manual mode the counter moves only through Advance.
        const double steady = clock.SteadySeconds();
        clock.Advance(seconds);
        EXPECT_EQ(clock.UtcNow(), DateTime(2024, 3, 4)) << seconds;
        EXPECT_EQ(clock.SteadySeconds(), steady) << seconds;
    }
    clock.UseSystem();
    clock.Advance(3600);
    EXPECT_EQ(log.Count(LogType::Warning), 4u);
    EXPECT_FALSE(clock.IsManual());
}

// The counter must carry on from the value it reached, whichever way the mode switches. After
// UseSystem real time runs again, so s1 + 5 is only a lower bound there.
TEST(ClockTest, SteadyCounterNeverGoesBackAcrossModeSwitches) {
    Clock clock;
    const double s0 = clock.SteadySeconds();
    clock.SetManual(DateTime(2000, 1, 1)); // wall clock jumps back decades
    const double s1 = clock.SteadySeconds();
    EXPECT_GE(s1, s0);
    clock.Advance(5);
    EXPECT_DOUBLE_EQ(clock.SteadySeconds(), s1 + 5);
    clock.UseSystem();
    EXPECT_GE(clock.SteadySeconds(), s1 + 5);
    // The real wall clock again: the same second as the C library's, give or take the call itself.
    EXPECT_NEAR(static_cast<double>(clock.UnixSeconds()), static_cast<double>(std::time(nullptr)), 2.0);
}

// POSIX zone strings count hours west of UTC as positive, so "IST-5:30" is 5:30 ahead, or +330
// minutes. The steps build on each other: each block starts from the mode and zone the previous
// one left.
TEST(ClockTest, ManualTimeIgnoresTheMachineZoneUntilOneIsSet) {
    ScopedTz tz("IST-5:30");
    Clock clock;
    EXPECT_EQ(clock.UtcOffsetMinutes(), 330); // system mode: the device's zone
    EXPECT_FALSE(clock.HasFixedZone());

    clock.SetManual(DateTime(2024, 3, 4, 20, 0, 0));
    EXPECT_TRUE(clock.IsManual());
    // Without a chosen zone manual time runs at offset 0, which keeps results the same on machines
    // in different zones.
    EXPECT_EQ(clock.UtcOffsetMinutes(), 0);
    EXPECT_EQ(Iso(clock.Now()), "2024-03-04 20:00:00");

    clock.SetUtcOffsetMinutes(-300);
    clock.SetManual(DateTime(2024, 3, 5, 2, 0, 0)); // a later jump keeps the chosen zone
    // 02:00 UTC on the 5th less five hours is 21:00 on the 4th.
    EXPECT_EQ(Iso(clock.Now()), "2024-03-04 21:00:00");

    clock.UseSystem();
    EXPECT_FALSE(clock.IsManual());
    // Going back to system time also drops the chosen zone, so the device's 330 minutes apply
    // again.
    EXPECT_FALSE(clock.HasFixedZone());
    EXPECT_EQ(clock.UtcOffsetMinutes(), 330);

    // A zone chosen before manual time is kept when manual time starts.
    clock.SetUtcOffsetMinutes(60);
    clock.SetManual(DateTime(2024, 3, 4, 23, 30, 0));
    EXPECT_EQ(Iso(clock.Now()), "2024-03-05 00:30:00");
}

TEST(ClockTest, ManualTimeCanKeepTheDeviceZone) {
    // Summer time starts at 2:00 local (7:00 UTC) on 10 March 2024; manual time crossing it follows it.
    ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");
    Clock clock;
    clock.UseSystem();
    clock.SetManual(DateTime(2024, 3, 10, 6, 30, 0), Clock::ManualZone::Device);
    EXPECT_TRUE(clock.IsManual());
    // The device's zone does not count as fixed, because its offset depends on the instant.
    EXPECT_FALSE(clock.HasFixedZone());
    EXPECT_EQ(Iso(clock.Now()), "2024-03-10 01:30:00");
    clock.Advance(3600);
    // One hour after 06:30 UTC is 07:30 UTC. The offset has changed from -300 to -240 by then, so
    // local time moves two hours, from 01:30 to 03:30.
    EXPECT_EQ(Iso(clock.Now()), "2024-03-10 03:30:00");
    EXPECT_EQ(clock.UtcOffsetMinutes(), -240);
}

TEST(ClockTest, DeviceZoneAppliesTheOffsetOfEachInstant) {
    // US Eastern rules written out, so no zone database is needed: -5 h in winter, -4 h in summer.
    ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");
    Clock clock;
    clock.UseSystem();
    struct Case {
        DateTime utc;
        int offset;
        const char* local;
    };
    const Case cases[] = {
        {DateTime(2024, 1, 15, 12, 0, 0, DateTimeKind::Utc), -300, "2024-01-15 07:00:00"},
        {DateTime(2024, 7, 1, 12, 0, 0, DateTimeKind::Utc), -240, "2024-07-01 08:00:00"},
        // Summer time starts at 2:00 local (7:00 UTC) on 10 March 2024.
        {DateTime(2024, 3, 10, 6, 59, 59, DateTimeKind::Utc), -300, "2024-03-10 01:59:59"},
        {DateTime(2024, 3, 10, 7, 0, 0, DateTimeKind::Utc), -240, "2024-03-10 03:00:00"},
        // Early on 1 January in UTC is still 31 December locally.
        {DateTime(2025, 1, 1, 3, 0, 0, DateTimeKind::Utc), -300, "2024-12-31 22:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Iso(c.utc));
        EXPECT_EQ(clock.UtcOffsetMinutesAt(c.utc), c.offset);
        DateTime local = clock.ToLocal(c.utc);
        EXPECT_EQ(Iso(local), c.local);
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        // The round trip is exact because no row falls in the autumn hour that occurs twice, where
        // one local time stands for two UTC instants.
        DateTime back = clock.ToUtc(local);
        EXPECT_EQ(back, c.utc);
        EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
    }
    // Values that already carry the wanted kind pass through unchanged.
    DateTime localValue(2024, 7, 1, 8, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(clock.ToLocal(localValue), localValue);
    DateTime utcValue(2024, 7, 1, 8, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(clock.ToUtc(utcValue), utcValue);
    // Unspecified reads as UTC for ToLocal and as local for ToUtc.
    DateTime unspecified(2024, 7, 1, 8, 0, 0);
    // July has offset -240, so the same 08:00 gives 04:00 when read as UTC and 12:00 when read as
    // local.
    EXPECT_EQ(Iso(clock.ToLocal(unspecified)), "2024-07-01 04:00:00");
    EXPECT_EQ(Iso(clock.ToUtc(unspecified)), "2024-07-01 12:00:00");
}

// A fixed offset knows no summer time: -330 holds in March and in July alike. It also works
// without manual mode, since these conversions depend only on the value passed in.
TEST(ClockTest, FixedZoneConversions) {
    Clock clock;
    clock.SetUtcOffsetMinutes(-330);
    DateTime utc(2024, 3, 5, 3, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(Iso(clock.ToLocal(utc)), "2024-03-04 21:30:00");
    EXPECT_EQ(clock.ToUtc(clock.ToLocal(utc)), utc);
    EXPECT_EQ(clock.UtcOffsetMinutesAt(DateTime(2024, 7, 1)), -330);
}

TEST(ClockTest, TheRuntimeClockStartsOnSystemTime) {
    Runtime rt;
    EXPECT_FALSE(rt.GetClock().IsManual());
    rt.GetClock().SetManual(DateTime(2024, 3, 4));
    // No zone was chosen, so the offset is 0 and the local date equals the UTC date whatever the
    // machine's zone.
    EXPECT_EQ(rt.GetClock().Today(), DateTime(2024, 3, 4));
}

} // namespace
