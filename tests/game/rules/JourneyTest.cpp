// The journey records and the balance table of the data service on the running game: check-ins through
// message 112, the end of the journey, the next-day activation step and the server balances.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Clock.h"
#include "framework/data/Utility.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/GameSceneFixture.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "sdk/net/StepNet.h"
#include "sdk/net/account/BalanceInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

const engine::DateTime kNowUtc(2024, 5, 20, 12, 0, 0, engine::DateTimeKind::Utc);

// Runs the started game and keeps a copy of the notifications with the five ids subscribed in
// SetUp, in the order sent. Other ids never reach sent_, so the exact lists below speak only about
// these five.
class JourneyTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        // Set before the game starts, so the record made at start-up already carries the fixed
        // time.
        rt().GetClock().SetManual(kNowUtc);
        game_ = &StartGame();
        // Subscribed after StartGame(), so notifications sent during start-up are not recorded.
        for (int id : {LanternEvent::ClockNodeUpdate, LanternEvent::MainPanelUpadte, LanternEvent::StepGauge,
                       LanternEvent::StartCatWalk, LanternEvent::UPCrtyName})
            MessageDispacher::Instance().AddNotification(
                id, DelMessageHandle::Bind(nullptr, [this](Notification& n) { sent_.push_back(n); }));
    }

    Parlor::DataService& ds() { return *game_->dataService(); }
    Parlor::PlayerData& pd() { return *ds().playerData(); }
    // Reads the file anew on each call, so it shows what was really saved rather than the live
    // record.
    std::shared_ptr<Parlor::PlayerData> Saved() { return Utility::Load<Parlor::PlayerData>("PlayerData"); }

    void CheckIn(int times = 1) {
        // The tests look at the record straight after this, so they rely on Send() having run the
        // handlers before it returns.
        for (int i = 0; i < times; ++i) Notification(LanternEvent::AddRecordCount).Send();
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& n : sent_) ids.push_back(n.NotifyId());
        return ids;
    }
    static std::vector<int> Ids(const std::vector<std::shared_ptr<Parlor::Landmark>>& spots) {
        std::vector<int> ids;
        for (const auto& s : spots) ids.push_back(s->id);
        return ids;
    }
    static std::vector<int> Ids(const std::vector<std::shared_ptr<Parlor::StrategyItem>>& items) {
        std::vector<int> ids;
        for (const auto& s : items) ids.push_back(s->id);
        return ids;
    }

    Parlor::Game* game_ = nullptr;
    std::vector<Notification> sent_;
};

TEST_F(JourneyTest, CheckInsWithinACityCountAndStartTheNextLeg) {
    ASSERT_EQ(pd().currentCityID, 2);
    CheckIn(4);
    EXPECT_EQ(pd().recordCount, (std::vector<std::int32_t>{0, 0, 4}));
    // One pair per check-in, four pairs in all.
    EXPECT_THAT(Ids(), ElementsAre(113, 115, 113, 115, 113, 115, 113, 115));
    // True means that check-ins may still go on; it turns false once the journey has ended.
    EXPECT_TRUE(ds().Finish());
    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->recordCount, pd().recordCount);
}

TEST_F(JourneyTest, FifthCheckInMovesToTheNextCity) {
    CheckIn(4);
    sent_.clear();
    CheckIn();
    EXPECT_THAT(Ids(), ElementsAre(LanternEvent::ClockNodeUpdate, LanternEvent::MainPanelUpadte,
                                   LanternEvent::UPCrtyName, LanternEvent::StepGauge));
    // Index 2 is the UPCrtyName notification in the order just checked; it carries the name of the
    // city being entered.
    EXPECT_EQ(sent_[2].GetString("UPCrtyName"), "杭州西湖");
    EXPECT_EQ(sent_[2].GetInt("UPCrtyClick"), 1);

    EXPECT_EQ(pd().currentCityID, 3);
    ASSERT_NE(pd().currentMap, nullptr);
    EXPECT_EQ(pd().currentMap->level, 3);
    EXPECT_EQ(pd().currentMap->name, "杭州西湖");
    EXPECT_THAT(Ids(pd().currentMap->landmark), ElementsAre(6, 7, 8, 9, 10));
    EXPECT_THAT(Ids(pd().currentMap->strategyList), ElementsAre(6, 7, 8, 9, 10));
    // The fifth check-in is still counted for city 2 at index 2, and entering city 3 then appends
    // its zero.
    EXPECT_EQ(pd().recordCount, (std::vector<std::int32_t>{0, 0, 5, 0}));
    EXPECT_EQ(pd().clockCount, 0);

    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->currentCityID, 3);
    EXPECT_EQ(saved->recordCount, (std::vector<std::int32_t>{0, 0, 5, 0}));
    EXPECT_EQ(saved->currentMap->name, "杭州西湖");
}

TEST_F(JourneyTest, LastSpotOfCityFourEndsTheJourneyAndLaterCheckInsDoNothing) {
    // Five in city 2 and five in city 3, each fifth one moving on to the next city.
    CheckIn(10); // cities 2 and 3
    ASSERT_EQ(pd().currentCityID, 4);
    CheckIn(4);
    EXPECT_TRUE(ds().Finish());
    sent_.clear();

    CheckIn();
    // With no further city to enter, StartCatWalk follows the node update, and neither a city name
    // nor a new step gauge is sent.
    EXPECT_THAT(Ids(), ElementsAre(LanternEvent::ClockNodeUpdate, LanternEvent::StartCatWalk));
    EXPECT_FALSE(ds().Finish());
    EXPECT_TRUE(log().Contains("已结束！！！通知主UI禁止打卡"));
    // The file keeps city 4 with its five check-ins; the city number past the end is not saved.
    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->currentCityID, 4);
    EXPECT_EQ(saved->recordCount, (std::vector<std::int32_t>{0, 0, 5, 5, 5}));

    sent_.clear();
    // A copy, since pd() returns the live record and a reference would compare it with itself.
    const auto before = pd().recordCount;
    CheckIn(2);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(pd().recordCount, before);
    EXPECT_FALSE(ds().Finish());
}

TEST_F(JourneyTest, FinishIsTrueBeforeCityFourWhateverTheCount) {
    // Nine is more than a city's five spots, yet the count plays no part while the city is 2.
    pd().recordCount = {0, 0, 9};
    EXPECT_TRUE(ds().Finish());
    pd().currentCityID = 4;
    pd().currentMap = ds().GetMap(4); // appends an entry for city 3, so city 4 is one more
    // Has to follow GetMap, which only brings the list to four entries, {0, 0, 9, 0}. Replacing it
    // gives city 4 its index 4, where 4 of 5 spots leaves the journey open.
    pd().recordCount = {0, 0, 5, 5, 4};
    EXPECT_TRUE(ds().Finish());
    // Six instead of five shows that going beyond the last spot also counts as the end.
    pd().recordCount = {0, 0, 5, 5, 6};
    EXPECT_FALSE(ds().Finish());
}

TEST_F(JourneyTest, SetTimeReportsTheNextDayStepOnlyAfterAFullDay) {
    engine::SceneObject* net = rt().GetScene().CreateObject("Net");
    ASSERT_NE(net->Add<QM::StepNet>(), nullptr);
    struct Case {
        const char* name;
        double hoursSinceInstall;
        bool reported;
    };
    // A full day is enough, so 24 hours is reported. At -48 the install time lies two days ahead;
    // GetSubDays alone would give 2 for that span, so the direction has to be checked as well.
    const Case cases[] = {{"30 hours", 30, true},
                          {"20 hours", 20, false},
                          {"exactly one day", 24, true},
                          {"clock set back two days", -48, false}};
    const engine::DateTime now = rt().GetClock().Now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pd().installationTime = now - engine::TimeSpan::FromHours(c.hoursSinceInstall);
        // Each case must be judged by its own log lines, as an earlier report would otherwise
        // still be found.
        log().Clear();
        ds().SetTime();
        EXPECT_EQ(log().Contains("StepNet TrackActivated 6"), c.reported);
    }
    // Without an activation client the step is skipped.
    rt().GetScene().Destroy(net);
    // The same 30 hours that were reported above, so only the missing client can explain the
    // silence.
    pd().installationTime = now - engine::TimeSpan::FromHours(30);
    log().Clear();
    ds().SetTime();
    EXPECT_FALSE(log().Contains("StepNet TrackActivated"));
}

TEST_F(JourneyTest, SetBalancesFillsTheTableByAwardType) {
    auto balance = [](int type, float amount) {
        auto b = std::make_shared<QM::BalanceInfo>();
        b->awardType = type;
        b->amount = amount;
        return b;
    };
    // A reference to the service's own table, so later SetBalances calls show through it. Reading
    // with at() throws on a missing type instead of inserting one, which keeps the size checks
    // honest.
    auto& table = ds().BalanceInfoDictionary();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(0)->amount, 0);
    EXPECT_EQ(table.at(3)->amount, 0);

    // A non-zero start value, so an overwrite by the zero balance would be noticed.
    table.at(0)->amount = 500;
    ds().SetBalances({balance(0, 0), balance(3, 1234)});
    EXPECT_EQ(table.at(0)->amount, 500); // a zero coin balance never overwrites
    EXPECT_EQ(table.at(3)->amount, 1234);

    auto money = balance(8, 99);
    // The null entry is skipped without ending the loop: the balance after it still brings type 0
    // to 700.
    ds().SetBalances({money, nullptr, balance(0, 700)});
    EXPECT_EQ(table.at(8), money); // an unknown type is added as it is
    EXPECT_EQ(table.at(0)->amount, 700);
    EXPECT_EQ(table.at(3)->amount, 1234);

    // A zero balance of another type does overwrite; an empty list changes nothing.
    ds().SetBalances({balance(3, 0)});
    EXPECT_EQ(table.at(3)->amount, 0);
    ds().SetBalances({});
    // Types 0, 3 and the added 8.
    EXPECT_EQ(table.size(), 3u);
}

} // namespace
