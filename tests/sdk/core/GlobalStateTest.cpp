// The SDK's process-wide state (balances, counters, countdown map) and its preference archive (flags,
// per-day counters, their keys on the store).
#include "support/LogCapture.h"
#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateTime.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMArchiveManager.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using QM::QMArchiveManager;
using QM::QMGlobalData;
using testing::ElementsAre;

// Runs each test on a fixed clock with the static state reset. That state belongs to the process
// and not to the runtime, so a new runtime alone would carry balances and listeners over from the
// previous test.
class GlobalStateTest : public testing_support::RuntimeFixture {
  protected:
    // The base class is already constructed when this body runs, so rt() can be used here.
    GlobalStateTest() {
        QM::EventDispatcher::Cleanup();
        QMGlobalData::Reset();
        // 10:00 UTC on 5 March; manual time keeps the zone at UTC.
        rt().GetClock().SetManual(DateTime(2024, 3, 5, 10, 0, 0, DateTimeKind::Utc));
    }
    // The test body has returned by now, so callbacks that captured its locals by reference are
    // dangling. They are removed before the base class takes its own part down.
    void TearDown() override {
        QM::EventDispatcher::Cleanup();
        QMGlobalData::Reset();
        RuntimeFixture::TearDown();
    }
    // The default hour of noon keeps the date well away from midnight on either side, so tests
    // that care only about the day need not think about the time.
    void SetDate(int year, int month, int day, int hour = 12) {
        rt().GetClock().SetManual(DateTime(year, month, day, hour, 0, 0, DateTimeKind::Utc));
    }
    engine::Preferences& prefs() { return rt().Prefs(); }
};

// --- balances -----------------------------------------------------------------------------------------

TEST_F(GlobalStateTest, CoinSetterDerivesMoneyThenRaisesCoinAndMoneyEventsInOrder) {
    // Holds one delivered event with the balances as they stood at that moment. The snapshots show
    // whether the setter had stored both values before it raised anything.
    struct Heard {
        int event;
        float value;
        float coinsSeen;
        float moneySeen;
    };
    std::vector<Heard> heard;
    // The id is captured by value because the parameter ends with this call, while heard is
    // captured by reference so that both listeners append to one list.
    auto listen = [&](int id) {
        QM::EventDispatcher::AddEventListener(
            id, QM::EventCallback<float>::Bind(nullptr, [&heard, id](float v) {
                heard.push_back({id, v, QMGlobalData::coinAmount(), QMGlobalData::moneyAmount});
            }));
    };
    // Money is registered before coins, the reverse of the order expected below, so the order in
    // heard can come only from the setter.
    listen(QM::QMEventConst::EVENT_BALANCE_MOMEY_CHANGED);
    listen(QM::QMEventConst::EVENT_BALANCE_COIN_CHANGED);

    // Money is coins divided by 10000, so 12345 coins give 1.2345.
    QMGlobalData::coinAmount(12345);

    EXPECT_FLOAT_EQ(QMGlobalData::coinAmount(), 12345.0f);
    // An exact comparison works here because the expected value is the same float division that
    // yields the stored one.
    EXPECT_EQ(QMGlobalData::moneyAmount, 12345.0f / 10000.0f);
    ASSERT_EQ(heard.size(), 2u);
    // The coin event comes first, whatever the order of registration, and both see the stored state.
    EXPECT_EQ(heard[0].event, 1000);
    EXPECT_FLOAT_EQ(heard[0].value, 12345.0f);
    EXPECT_EQ(heard[1].event, 1006);
    EXPECT_FLOAT_EQ(heard[1].value, 1.2345f);
    for (const Heard& h : heard) {
        EXPECT_FLOAT_EQ(h.coinsSeen, 12345.0f);
        EXPECT_FLOAT_EQ(h.moneySeen, 1.2345f);
    }

    heard.clear();
    // The money amount is a plain variable: assigning it raises no event and does not flow back
    // into the coins.
    QMGlobalData::moneyAmount = 8;
    EXPECT_TRUE(heard.empty());
    EXPECT_FLOAT_EQ(QMGlobalData::coinAmount(), 12345.0f);
}

// Each setter writes both the variable in memory and a preference key, while the getters read
// memory alone. Reset therefore brings the counters back to 0 and leaves the stored values in
// place.
TEST_F(GlobalStateTest, CounterSettersStoreUnderTheirKeysButARunStartsAtZero) {
    QMGlobalData::CurAdsNum(QMGlobalData::CurAdsNum() + 1);
    QMGlobalData::CurAdsNum(QMGlobalData::CurAdsNum() + 1);
    QMGlobalData::CurOnlineTime(600);
    QMGlobalData::CurCheckinTime(3);

    EXPECT_EQ(QMGlobalData::CurAdsNum(), 2);
    // The default of -1 tells a missing key from a stored 0, since a counter here does not hold a
    // negative value.
    EXPECT_EQ(prefs().GetInt("当前玩家观看广告次数", -1), 2);
    EXPECT_EQ(prefs().GetInt("当前玩家在线时长", -1), 600);
    EXPECT_EQ(prefs().GetInt("当前玩家连续签到次数", -1), 3);

    // The stored values are never read back: the next run counts from 0 and overwrites them.
    QMGlobalData::Reset();
    EXPECT_EQ(QMGlobalData::CurAdsNum(), 0);
    EXPECT_EQ(QMGlobalData::CurCheckinTime(), 0);
    // The store still holds 2 from before the reset. The new count is 0 + 1, so the write replaces
    // 2 with 1 and does not continue to 3.
    QMGlobalData::CurAdsNum(QMGlobalData::CurAdsNum() + 1);
    EXPECT_EQ(prefs().GetInt("当前玩家观看广告次数", -1), 1);
}

// Indexing a standard map with a missing key would insert an empty entry. The lookup must return
// null and leave the map at its single entry.
TEST_F(GlobalStateTest, CountdownMapLookupOfAMissingCodeGivesNoneAndAddsNothing) {
    auto bubble = std::make_shared<QM::GameDataDynamic>();
    bubble->playCountdown = 90;
    QMGlobalData::cdRedDataDict["GameBubble__7"] = bubble;

    EXPECT_EQ(QMGlobalData::GetCdRedDataDict("GameBubble__7"), bubble);
    EXPECT_EQ(QMGlobalData::GetCdRedDataDict("GameBubble__8"), nullptr);
    EXPECT_EQ(QMGlobalData::cdRedDataDict.size(), 1u);
    EXPECT_FALSE(QMGlobalData::cdRedDataDict.contains("GameBubble__8"));
}

// --- per-day keys -------------------------------------------------------------------------------------

TEST_F(GlobalStateTest, PerDayKeySuffixIsLocalMonthUnderscoreDayWithoutYearOrLeadingZeros) {
    // The dates cover one and two digits in each position, a leap day, the last day of a year, and
    // two years beyond 2024 to show that the year does not enter the suffix.
    struct Case {
        int year, month, day;
        const char* suffix;
    } cases[] = {
        {2024, 3, 5, "3_5"},   {2023, 12, 31, "12_31"}, {2024, 1, 1, "1_1"},     {2024, 11, 1, "11_1"},
        {2024, 1, 11, "1_11"}, {2024, 2, 29, "2_29"},   {2024, 10, 10, "10_10"}, {2025, 9, 30, "9_30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        SetDate(c.year, c.month, c.day);
        // Checks the suffix function on an explicit date first. The writes below take the date
        // from the clock, so they also show that the counters use the same suffix.
        EXPECT_EQ(QMArchiveManager::DaySuffix(DateTime(c.year, c.month, c.day)), c.suffix);
        QMArchiveManager::PassCloseCount(4);
        QMArchiveManager::PassCloseInsCount(2);
        QMArchiveManager::SetCdBoxInsCount("GameBubble__7", 5);
        EXPECT_EQ(prefs().GetInt(std::string("ARCHIVE_PASS_CLOSE_COUNT") + c.suffix, -1), 4);
        EXPECT_EQ(prefs().GetInt(std::string("ARCHIVE_PASS_CLOSE_INS_COUNT") + c.suffix, -1), 2);
        EXPECT_EQ(prefs().GetInt(std::string("GameBubble__7") + c.suffix, -1), 5);
        // Empties the store so that each date is checked against its own writes only.
        prefs().DeleteAll();
    }
}

// Without a separator both dates would end in 111 and share one counter. The 3 written in January
// must be invisible in November, and the 1 written in November must not overwrite it.
TEST_F(GlobalStateTest, ElevenJanuaryAndFirstNovemberDoNotShareACounter) {
    // "1_11" against "11_1": the separator keeps these dates apart.
    SetDate(2024, 1, 11);
    QMArchiveManager::SetCdBoxInsCount("GameBubble__1", 3);
    SetDate(2024, 11, 1);
    EXPECT_EQ(QMArchiveManager::GetCdBoxInsCount("GameBubble__1"), 0);
    QMArchiveManager::SetCdBoxInsCount("GameBubble__1", 1);
    SetDate(2024, 1, 11);
    EXPECT_EQ(QMArchiveManager::GetCdBoxInsCount("GameBubble__1"), 3);
}

// Nothing clears a counter at midnight: the key changes from the suffix 12_31 to 1_1, and the new
// key has no value yet. The old value stays in the store, and as the suffix has no year, it is
// read again on the next 31 December.
TEST_F(GlobalStateTest, PerDayCounterResetsAtLocalMidnightAndReturnsOnTheSameDateNextYear) {
    rt().GetClock().SetManual(DateTime(2023, 12, 31, 23, 59, 59, DateTimeKind::Utc));
    QMArchiveManager::PassCloseCount(QMArchiveManager::PassCloseCount() + 1);
    QMArchiveManager::PassCloseCount(QMArchiveManager::PassCloseCount() + 1);
    EXPECT_EQ(QMArchiveManager::PassCloseCount(), 2);

    // 23:59:59 plus two seconds is 00:00:01 on 1 January.
    rt().Frame(2.0f); // the clock follows the frames past midnight
    EXPECT_EQ(rt().GetClock().Now().Day(), 1);
    EXPECT_EQ(QMArchiveManager::PassCloseCount(), 0);
    EXPECT_EQ(QMArchiveManager::PassCloseInsCount(), 0);

    // A year later the key ends in 12_31 again, so the 2 stored in 2023 comes back.
    SetDate(2024, 12, 31);
    EXPECT_EQ(QMArchiveManager::PassCloseCount(), 2);
}

TEST_F(GlobalStateTest, PerDayKeyFollowsTheLocalDateNotUtc) {
    // 20:00 UTC on 31 December is already 1 January at UTC+8.
    rt().GetClock().SetManual(DateTime(2024, 12, 31, 20, 0, 0, DateTimeKind::Utc));
    // The offset is in minutes: 480 moves 20:00 on the 31st to 04:00 on the 1st, which gives the
    // suffix 1_1.
    rt().GetClock().SetUtcOffsetMinutes(8 * 60);
    QMArchiveManager::PassCloseCount(7);
    EXPECT_EQ(prefs().GetInt("ARCHIVE_PASS_CLOSE_COUNT1_1", -1), 7);
    EXPECT_FALSE(prefs().HasKey("ARCHIVE_PASS_CLOSE_COUNT12_31"));

    // And 02:00 UTC on 1 January is still 31 December at UTC-5.
    rt().GetClock().SetManual(DateTime(2025, 1, 1, 2, 0, 0, DateTimeKind::Utc));
    // 02:00 less five hours is 21:00 on the previous day, so the suffix is 12_31.
    rt().GetClock().SetUtcOffsetMinutes(-5 * 60);
    // The suffix is appended with nothing in between, so the 7 that ends the code runs straight
    // into the month: 7 and 12_31 give 712_31.
    EXPECT_EQ(QMArchiveManager::TodayKey("GameBubble__7"), "GameBubble__712_31");
}

// --- flags --------------------------------------------------------------------------------------------

TEST_F(GlobalStateTest, FlagsAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
    // Getter and setter are overloads of one name, and the pointer type of each field selects
    // which of them is taken.
    struct Flag {
        const char* key;
        bool (*get)();
        void (*set)(bool);
    } flags[] = {
        {"QMARCHIVE_RED_WAIT", &QMArchiveManager::WaitRed, &QMArchiveManager::WaitRed},
        {"QMARCHIVE_HAS_VIDEO", &QMArchiveManager::HasWatchVideo, &QMArchiveManager::HasWatchVideo},
        {"QMARCHIVE_HAS_REWARD", &QMArchiveManager::HasReward, &QMArchiveManager::HasReward},
        {"ARCHIVE_HAS_BUBBLE", &QMArchiveManager::HasBubble, &QMArchiveManager::HasBubble},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.key);
        // No key has been written yet, so this checks the default for a missing flag.
        EXPECT_FALSE(f.get());
        f.set(true);
        EXPECT_EQ(prefs().GetInt(f.key, -1), 1);
        EXPECT_TRUE(f.get());
        f.set(false);
        EXPECT_EQ(prefs().GetInt(f.key, -1), 0);
        EXPECT_FALSE(f.get());
        // Written directly by other code: anything but 1 is false.
        prefs().SetInt(f.key, 2);
        EXPECT_FALSE(f.get());
        prefs().SetInt(f.key, 1);
        EXPECT_TRUE(f.get());
    }
    // The flags do not share a key.
    prefs().DeleteAll();
    // One flag is set in an empty store and the other three must still read false, which would
    // fail if two of them used the same key.
    QMArchiveManager::HasReward(true);
    EXPECT_FALSE(QMArchiveManager::HasWatchVideo());
    EXPECT_FALSE(QMArchiveManager::WaitRed());
    EXPECT_FALSE(QMArchiveManager::HasBubble());
}

// The getter asks whether the key exists and ignores the value, so an integer 0 and a text both
// read as true. Only deleting the key makes it false again.
TEST_F(GlobalStateTest, TurntableRewardIsTrueOnceTheKeyExistsWhateverItHolds) {
    EXPECT_FALSE(QMArchiveManager::HasTurntableReward());
    prefs().SetInt("ARCHIVE_TURNTABLE_HAS_REWARD", 0);
    EXPECT_TRUE(QMArchiveManager::HasTurntableReward());
    prefs().SetString("ARCHIVE_TURNTABLE_HAS_REWARD", "x");
    EXPECT_TRUE(QMArchiveManager::HasTurntableReward());

    // Removes the text left from above, so the 1 read next must come from the setter.
    prefs().DeleteKey("ARCHIVE_TURNTABLE_HAS_REWARD");
    QMArchiveManager::HasTurntableReward(true);
    EXPECT_EQ(prefs().GetInt("ARCHIVE_TURNTABLE_HAS_REWARD", -1), 1);
    // Setting it false still leaves the key, so it still reads true.
    QMArchiveManager::HasTurntableReward(false);
    EXPECT_TRUE(QMArchiveManager::HasTurntableReward());
}

// Uses no fixture because it needs two runtimes one after the other on the same folder. The inner
// block ends the first before the second is created, so the second can know the values only from
// what was saved.
TEST(GlobalStateRestartTest, ArchiveSurvivesANewRuntimeOnTheSameDataFolder) {
    testing_support::LogCapture log;
    testing_support::ScratchDir dir("lc_archive");
    // Both runs are set to the same day. On another date the per-day counters would look under a
    // different key and read 0.
    const DateTime day(2024, 6, 9, 9, 0, 0, DateTimeKind::Utc);
    {
        engine::Runtime rt(engine::RuntimeOptions{dir.Path()});
        rt.GetClock().SetManual(day);
        QMArchiveManager::WaitRed(true);
        QMArchiveManager::HasWatchVideo(true);
        QMArchiveManager::HasReward(false);
        QMArchiveManager::HasTurntableReward(true);
        QMArchiveManager::PassCloseCount(3);
        QMArchiveManager::SetCdBoxInsCount("GameBubble__2", 2);
    }
    engine::Runtime rt(engine::RuntimeOptions{dir.Path()});
    rt.GetClock().SetManual(day);
    EXPECT_TRUE(QMArchiveManager::WaitRed());
    EXPECT_TRUE(QMArchiveManager::HasWatchVideo());
    EXPECT_FALSE(QMArchiveManager::HasReward());
    // This flag was not written in the first run, so it shows that the second run does not turn
    // missing keys into true.
    EXPECT_FALSE(QMArchiveManager::HasBubble());
    EXPECT_TRUE(QMArchiveManager::HasTurntableReward());
    EXPECT_EQ(QMArchiveManager::PassCloseCount(), 3);
    EXPECT_EQ(QMArchiveManager::GetCdBoxInsCount("GameBubble__2"), 2);
    EXPECT_EQ(QMArchiveManager::GetCdBoxInsCount("GameBubble__3"), 0);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

// The archive has no store to reach here, so writes are logged as errors and dropped, and reads
// fall back to 0 or false.
TEST(GlobalStateNoRuntimeTest, WithoutARuntimeReadsGiveDefaultsAndWritesAreRefused) {
    // A runtime left over from another test would accept the writes and make the rest meaningless,
    // so the test stops here in that case.
    ASSERT_EQ(engine::Runtime::Current(), nullptr);
    testing_support::LogCapture log;
    QMArchiveManager::PassCloseCount(5);
    QMArchiveManager::WaitRed(true);
    QMGlobalData::CurAdsNum(4);
    EXPECT_EQ(QMArchiveManager::PassCloseCount(), 0);
    EXPECT_FALSE(QMArchiveManager::WaitRed());
    EXPECT_FALSE(QMArchiveManager::HasTurntableReward());
    // This counter lives in memory, so the new value holds although its write to the store was
    // refused.
    EXPECT_EQ(QMGlobalData::CurAdsNum(), 4);
    EXPECT_TRUE(log.Contains("QMARCHIVE_RED_WAIT", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("当前玩家观看广告次数", engine::LogType::Error));
    // There is no fixture to do this, and the 4 would otherwise remain for later tests in the
    // process.
    QMGlobalData::Reset();
}

} // namespace
