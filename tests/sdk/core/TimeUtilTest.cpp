/*
 * Tests a static clock that is set from a server timestamp and a zone text and then runs on by the
 * engine's real time since startup. The tests set the server time, move the engine time forward by
 * hand, and read back the local time, the zone offset and the change of day. The synchronised
 * state is static, so it is reset around each test.
 */
#include "sdk/core/TimeUtil.h"

#include "engine/core/Runtime.h"
#include "engine/platform/DateTime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using engine::DateTime;
using QM::TimeUtil;

// Milliseconds text of a UTC wall-clock time.
std::string MillisOf(const DateTime& utc) { return std::to_string(utc.ToUnixSeconds() * 1000); }

class TimeUtilTest : public ::testing::Test {
  protected:
    engine::Runtime rt;
    void SetUp() override { TimeUtil::Reset(); }
    void TearDown() override { TimeUtil::Reset(); }
    // Moves the time directly without running a frame, so hours or weeks pass in one step.
    void Advance(double seconds) { rt.MutableTime().realtimeSinceStartup += seconds; }
};

TEST_F(TimeUtilTest, ZoneTextsAreReadLeniently) {
    // Offsets are in minutes, so +5:45 is 5 * 60 + 45 = 345. Texts that cannot be used leave the
    // offset at the 60 set beforehand and log a warning, except the empty text, which leaves it
    // silently.
    struct Case {
        const char* text;
        int expected;
        bool logged;
    };
    const Case cases[] = {
        {"GMT+08:00", 480, false}, {"-05:30", -330, false}, {"GMT+8", 480, false}, {"+0800", 480, false},
        {"Asia 8", 480, false},    {"GMT-8", -480, false},  {"+5:45", 345, false}, {"UTC", 60, true},
        {"GMT+99", 60, true},      {"+08:0", 60, true},     {"", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts each case from 60, a value that no accepted text in the table gives. It runs
        // before the log capture begins, so only the text under test is counted.
        TimeUtil::SetServerTime("0", "+01:00");
        testing_support::LogCapture log;
        TimeUtil::SetServerTime("0", c.text);
        EXPECT_EQ(TimeUtil::TimeZoneMinutes(), c.expected);
        EXPECT_EQ(log.Count(engine::LogType::Warning), c.logged ? 1u : 0u);
    }
}

TEST_F(TimeUtilTest, ServerTimeKeepsWholeSecondsAndRefusesNonIntegers) {
    // The text is in milliseconds, and the last 999 are cut off, not rounded up.
    TimeUtil::SetServerTime("1700000000999", "GMT+08:00");
    EXPECT_EQ(TimeUtil::ServerTimeStamp(), 1700000000.0);

    for (const char* bad : {"12a", "", "1.5", " 12"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TimeUtil::SetServerTime(std::string(bad), "-05:00"), std::invalid_argument);
        EXPECT_EQ(TimeUtil::ServerTimeStamp(), 1700000000.0);
        EXPECT_EQ(TimeUtil::TimeZoneMinutes(), 480) << "nothing changes on a bad time text";
    }
    TimeUtil::SetServerTime(std::nullopt, "");
    EXPECT_EQ(TimeUtil::ServerTimeStamp(), 0.0) << "a missing text counts as 0";
}

TEST_F(TimeUtilTest, RealDateTimeAdvancesByWholeSecondsInTheUserZone) {
    TimeUtil::SetServerTime(MillisOf(DateTime(2024, 3, 1, 20, 0, 0)), "GMT+08:00");
    EXPECT_EQ(TimeUtil::GetRealDateTime(), DateTime(2024, 3, 2, 4, 0, 0));
    // Only whole elapsed seconds count, so 1.9 seconds move the clock by one.
    Advance(1.9);
    EXPECT_EQ(TimeUtil::GetRealDateTime(), DateTime(2024, 3, 2, 4, 0, 1));
    EXPECT_EQ(TimeUtil::StampToDateTime("0"), DateTime(1970, 1, 1, 8, 0, 0));
    EXPECT_THROW(TimeUtil::StampToDateTime("x1"), std::invalid_argument);
}

TEST_F(TimeUtilTest, ZoneAppliesBeforeTheDayIsRecorded) {
    // 20:00 UTC is already the next day at +08:00: that is the day of reference, so no new day yet.
    TimeUtil::SetServerTime(MillisOf(DateTime(2024, 3, 1, 20, 0, 0)), "GMT+08:00");
    EXPECT_EQ(TimeUtil::CurrentDay(), DateTime(2024, 3, 2));
    EXPECT_FALSE(TimeUtil::IsNextDay());
}

// The clock goes from 23:59:00 to 23:59:30 and then to 00:00:01. The call that reports the new day
// also records it, so the one an hour later returns false.
TEST_F(TimeUtilTest, NextDayIsReportedOnceAfterMidnight) {
    EXPECT_FALSE(TimeUtil::IsNextDay()) << "never synchronised";
    TimeUtil::SetServerTime(MillisOf(DateTime(2024, 12, 31, 15, 59, 0)), "+08:00"); // 23:59 local
    Advance(30);
    EXPECT_FALSE(TimeUtil::IsNextDay());
    Advance(31);
    EXPECT_TRUE(TimeUtil::IsNextDay());
    EXPECT_EQ(TimeUtil::CurrentDay(), DateTime(2025, 1, 1));
    Advance(3600);
    EXPECT_FALSE(TimeUtil::IsNextDay());
}

// 31 days after 15 January is 15 February. Comparing the day of the month alone would miss this
// change.
TEST_F(TimeUtilTest, NextDayComparesFullDates) {
    TimeUtil::SetServerTime(MillisOf(DateTime(2024, 1, 15, 10, 0, 0)), "");
    Advance(31.0 * 24 * 3600); // 2024-02-15: same day of the month
    EXPECT_TRUE(TimeUtil::IsNextDay());
    EXPECT_FALSE(TimeUtil::IsNextDay());
}

// The source is asked again at each synchronisation, so changing the captured variable is enough
// to change the next zone text.
TEST_F(TimeUtilTest, ZoneSourceFeedsTheSingleArgumentForm) {
    std::string zone = "-05:30";
    TimeUtil::SetZoneSource([&] { return zone; });
    TimeUtil::SetServerTime(std::string("0"));
    EXPECT_EQ(TimeUtil::TimeZoneMinutes(), -330);
    zone = "";
    TimeUtil::SetServerTime(std::string("0"));
    EXPECT_EQ(TimeUtil::TimeZoneMinutes(), -330) << "no zone text keeps the offset";
}

} // namespace
