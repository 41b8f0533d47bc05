// The journey engine on the real main screen: legs and the pedometer, arrival, the scenery, check-in
// from the main screen and from the check-in panel's message, the end of the journey, a new run's leg,
// the check-in marks, the walking cat's tile and the quiz reward.
#include "screens/main/MainScreenTestBase.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/Timer.h"
#include "game/data/Payload.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardConllectItem.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/grid/catAnimation.h"
#include "game/rules/DataService.h"
#include "screens/fx/FocusMgr.h"
#include "screens/main/Fx_DaKaStarFly.h"
#include "screens/main/MainPanel.h"
#include "screens/map/MapPanel.h"
#include "screens/popup/PopupPanel.h"
#include "sdk/net/game/GameAward.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace main_screen_test {
namespace {

using Parlor::MainPanel;
using Parlor::MainPanelBase;

// Builds the label's whole rich-text string, so a comparison with it checks the colour and size
// markup as well as the number. Only whole metres appear: 3864.79 m left reads as 3864.
std::string Metres(int m) { return "<color=#faf6a4>" + std::to_string(m) + "</color><size=30>米</size>"; }

// Tests set up the player record first, open the screen through WalkIn, then drive simulated time
// with Step. The `panel` they inspect comes from the base class once Open has run, so helpers that
// use it, such as Arrive and PedometerOn, need an opened screen.
class JourneyTest : public MainScreenTestBase {
  protected:
    // A returning player with one walking cat of `level` in cell 3, in city `city` after `checkIns`
    // check-ins there, and opens the main screen.
    MainPanel* WalkIn(int level, int city = 2, int checkIns = 0) {
        // The record has to be complete before Open, because the opening leg, the check-in marks
        // and the walking cat are all taken from it.
        SkipTutorial();
        ClearCats();
        // The last argument makes the saved cat the walking one, which other tests confirm by
        // comparing `walker` with the record's exhibitionCat.
        walker = SaveCat(level, 3, true);
        MoveTo(city, checkIns);
        return Open();
    }
    // The record's city and its check-ins, as the data service would have left them.
    static void MoveTo(int city, int checkIns) {
        Parlor::DataService* data = Parlor::Game::instance()->dataService();
        auto& p = Player();
        // Goes forward one city at a time and keeps currentMap in step with the id. It cannot go
        // back, so `city` must not lie before the record's present city.
        while (p.currentCityID < city) {
            p.currentCityID += 1;
            p.currentMap = data->GetMap(p.currentCityID);
        }
        // recordCount is indexed by city id, hence the size of city + 1: for city 2 it gets three
        // entries and the check-ins go into entry 2.
        p.recordCount.resize(static_cast<std::size_t>(city + 1), 0);
        p.recordCount[static_cast<std::size_t>(city)] = checkIns;
        // Equal counts mean that no reached spot is waiting for its check-in. A test that wants a
        // waiting spot raises clockCount one above the check-ins afterwards.
        p.clockCount = checkIns;
    }
    std::string Distance() { return TextOf("ImageSignIn/textSignIn"); }
    // The timer identifies an action by its object and method together, so this finds the
    // pedometer of this very panel.
    bool PedometerOn() {
        return Parlor::Timer::instance().HasAction(Parlor::TimerAction::Of(panel, &MainPanel::Pedometer));
    }
    // Walks the rest of the leg in one tick.
    void Arrive() {
        // One centimetre is less than any cat walks in a tick, so the next tick ends the leg.
        // Three seconds are enough even right after opening, when the first tick is still 2 s
        // away. The walked total is not adjusted here, so tests that check Player().step have to
        // walk or set it themselves.
        panel->moveDis = 0.01f;
        ASSERT_TRUE(RunUntil([this] { return panel->moveDis == 0; }, 3));
    }
    // Returns null while the pop-up is closed, so the tests use it both to read the pop-up and to
    // prove that none opened.
    Parlor::PopupPanel* Popup() {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(static_cast<int>(EnumUI::PopupPanel));
        return it == open.end() ? nullptr : dynamic_cast<Parlor::PopupPanel*>(it->second.Get());
    }
    float BGx(const char* tile) {
        return Find(std::string("Scenery/") + tile)->Transform().LocalPosition().x;
    }

    // Kept by the fixture so that a test can check that the same cat is still the one walking
    // after a tile has been dropped.
    std::shared_ptr<Parlor::Entity> walker;
};

// One row describes a single pedometer tick. `stepGrowth` and `sent` are separate because they
// differ on the last tick: with 0.5 m left at 1.21 m/s the message still carries 1.21, while the
// walked total grows by just the 0.5 m that remained.
struct TickCase {
    const char* name;
    int level;
    float start;       // metres left when the tick runs (negative: the fresh leg)
    bool pet;          // petted before the first tick
    std::string after; // the text after one tick
    float stepGrowth;  // walked total added by that tick
    float sent;        // 126's "Step"
    std::string speed; // the badge
};

class JourneyTickTest : public JourneyTest, public testing::WithParamInterface<TickCase> {};

TEST_P(JourneyTickTest, TicksFallByTheSpeedEverySecondFromTheSecondSecond) {
    const TickCase& c = GetParam();
    WalkIn(c.level);
    // Recording starts before any time passes, so the list holds every tick from the first one on.
    Record(LanternEvent::AlreadyJourney);
    EXPECT_EQ(Distance(), Metres(3866));
    if (c.start >= 0) {
        // The leg walked but its last `start` metres.
        panel->moveDis = c.start;
        // Keeps the walked total in line with the shortened leg: with 0.5 m left, 3865.5 m count
        // as walked, and the final tick brings the leg to exactly 3866.
        Player().step += 3866 - c.start;
    }
    if (c.pet) {
        Notification pet(LanternEvent::SetCatSpeed);
        pet.SetInt("SetCatSpeed", 2);
        pet.Send();
    }
    EXPECT_EQ(TextOf("SpeedBadge/speetText"), c.speed);
    EXPECT_TRUE(PedometerOn());
    const float step = Player().step;
    // The two steps straddle the first tick at 2 s and stop at 2.1 s, well before the next one at
    // 3 s, so exactly one message can have been sent.
    Step(1.9);
    EXPECT_TRUE(SeenOf(LanternEvent::AlreadyJourney).empty()) << "no tick before 2 s";
    Step(0.2);
    ASSERT_EQ(SeenOf(LanternEvent::AlreadyJourney).size(), 1u);
    EXPECT_FLOAT_EQ(SeenOf(LanternEvent::AlreadyJourney)[0].GetFloat("Step"), c.sent);
    EXPECT_EQ(Distance(), c.after);
    EXPECT_NEAR(Player().step, step + c.stepGrowth, 1e-3);
    if (c.after != "可以") {
        // One pedometer: one more fall per second, petted or not.
        Step(1);
        EXPECT_EQ(SeenOf(LanternEvent::AlreadyJourney).size(), 2u);
    }
}

// The texts follow from cutting off the fraction: 3866 - 1.21 = 3864.79 shows 3864, and petting
// doubles the speed, so 3866 - 2.42 = 3863.58 shows 3863. The last row passes zero and shows the
// arrival text instead of a negative distance.
INSTANTIATE_TEST_SUITE_P(
    Ticks, JourneyTickTest,
    testing::Values(TickCase{"Speed1", 1, -1, false, Metres(3865), 1, 1, "1.00米/秒"},
                    TickCase{"Speed121", 2, -1, false, Metres(3864), 1.21f, 1.21f, "1.21米/秒"},
                    TickCase{"Petted", 2, -1, true, Metres(3863), 2.42f, 2.42f, "2.42米/秒"},
                    TickCase{"Overshoot", 2, 0.5f, false, "可以", 0.5f, 1.21f, "1.21米/秒"}),
    [](const testing::TestParamInfo<TickCase>& i) { return std::string(i.param.name); });

TEST_F(JourneyTest, PettingMidLegKeepsTheLegAndItsEndReturnsToWalking) {
    WalkIn(1);
    // Ticks fall at 2, 3, 4 and 5 s. The extra 0.05 s keeps each check clear of a tick's edge, and
    // the later one-second steps each take in one more tick: 2 m while petted, then 1 m again.
    Step(5.05); // 4 ticks: 3862 left
    EXPECT_EQ(Distance(), Metres(3862));
    Notification pet(LanternEvent::SetCatSpeed);
    pet.SetInt("SetCatSpeed", 2);
    pet.Send();
    // SpeedF is the scenery's speed in units a second, not the cat's metres a second. Petting
    // changes both, from 7.5 to 25 here and from 1 to 2 metres in the distance below.
    EXPECT_FLOAT_EQ(panel->SpeedF, 25);
    EXPECT_EQ(panel->renUI->currentAnimation(), "02_run");
    EXPECT_EQ(panel->catUI->currentAnimation(), "run");
    EXPECT_FLOAT_EQ(panel->catUI->timeScale, 1.5f);
    EXPECT_EQ(Distance(), Metres(3862)) << "the leg goes on";
    Step(1);
    EXPECT_EQ(Distance(), Metres(3860));
    pet.SetInt("SetCatSpeed", 1);
    pet.Send();
    EXPECT_FLOAT_EQ(panel->SpeedF, 7.5f);
    EXPECT_EQ(panel->renUI->currentAnimation(), "02_walk");
    EXPECT_EQ(panel->catUI->currentAnimation(), "move");
    Step(1);
    EXPECT_EQ(Distance(), Metres(3859));
}

TEST_F(JourneyTest, ArrivalShowsTheButtonFreezesTheSceneAndTellsTheMapAndPanel) {
    // With one check-in already made, clockCount starts at 1. Arrival raises it to 2 while the
    // check-ins stay at 1, and that difference is what marks a reached spot as waiting.
    WalkIn(2, 2, 1);
    EXPECT_EQ(Distance(), Metres(6511)) << "the second spot of 广州塔";
    Record(LanternEvent::ISClock);
    Record(LanternEvent::UPCrtyName);
    Arrive();
    EXPECT_EQ(Distance(), "可以");
    EXPECT_TRUE(ActiveAt("btnSignIn"));
    EXPECT_FALSE(ActiveAt("SpeedBadge"));
    EXPECT_FLOAT_EQ(panel->moveDis, 0);
    EXPECT_EQ(Player().clockCount, 2);
    EXPECT_FALSE(MainPanelBase::clockStartShop);
    EXPECT_FALSE(PedometerOn());
    // The order matters as well as the number: the map is told of the arrival before the name
    // message. That second message carries no item at all, so reading its string gives the empty
    // default.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].NotifyId(), LanternEvent::ISClock);
    EXPECT_EQ(seen[1].NotifyId(), LanternEvent::UPCrtyName);
    EXPECT_FALSE(seen[1].HasItem("UPCrtyName"));
    EXPECT_EQ(seen[1].GetString("UPCrtyName"), "");
    // The halo on the button, the scene frozen on the first frames.
    EXPECT_TRUE(panel->focusMar->halo.contains("btnSignIn"));
    EXPECT_FALSE(engine::tween::IsTweening(Find("Scenery/BG")));
    EXPECT_FLOAT_EQ(panel->renUI->timeScale, 0);
    EXPECT_FLOAT_EQ(panel->catUI->timeScale, 0);
    // Three seconds would move the tile 22.5 units at walking speed, so an unchanged position
    // shows that the scenery really stands still.
    const float x = BGx("BG");
    Step(3);
    EXPECT_FLOAT_EQ(BGx("BG"), x);
    EXPECT_EQ(Distance(), "可以");
    // Petting is refused while waiting.
    Tap("catAnimation");
    // The speed would have become 25 if the tap had counted as petting.
    EXPECT_FLOAT_EQ(panel->SpeedF, 7.5f);
}

TEST_F(JourneyTest, SceneryLeapfrogsThroughTheStationsAndKeepsItsTargetOnASpeedChange) {
    // The stations lie 1920 units apart, at 2505, 585 and -1335. At 7.5 units a second one leg
    // takes 1920 / 7.5 = 256 s, so after 128 s both moving tiles have covered 960. BG3 stays at
    // 2505 throughout.
    WalkIn(1);
    EXPECT_FLOAT_EQ(BGx("BG3"), 2505);
    EXPECT_NEAR(BGx("BG"), 2505, 1);
    EXPECT_NEAR(BGx("BG2"), 585, 1);
    Step(128);
    EXPECT_NEAR(BGx("BG"), 2505 - 960, 2);
    EXPECT_NEAR(BGx("BG2"), 585 - 960, 2);
    Step(129); // the first legs end at 256 s: BG at the middle, BG2 jumped back to the right
    EXPECT_NEAR(BGx("BG"), 585 - 7.5 * 1, 10);
    EXPECT_NEAR(BGx("BG2"), 2505 - 7.5 * 1, 10);
    EXPECT_FLOAT_EQ(BGx("BG3"), 2505);

    // Petting mid-tween: same targets, the rest of the way at 25 units a second.
    Notification pet(LanternEvent::SetCatSpeed);
    pet.SetInt("SetCatSpeed", 2);
    pet.Send();
    const float from = BGx("BG");
    // Despite its name, RunSpeed holds the seconds left for the tween. One second into its new leg
    // BG2 stands near 2497.5, so (2497.5 - 585) / 25 gives about 76.5 s. Restarting with the full
    // distance would give 76.8 s.
    EXPECT_NEAR(panel->RunSpeed, (BGx("BG2") - 585) / 25, 0.1);
    // BG heads for -1335, so this is its remaining way at the new speed plus a tenth of a second.
    // By then it has jumped to the right and moved about 2.5 units on, well within the tolerance.
    Step((from + 1335) / 25 + 0.1);
    EXPECT_NEAR(BGx("BG"), 2505, 30) << "reached station 0, jumped back to 2505";
}

TEST_F(JourneyTest, CheckInFromTheButtonClaimsTheSpotSendsTheRecordAndStartsTheNextLeg) {
    WalkIn(2);
    Arrive();
    ASSERT_TRUE(ActiveAt("btnSignIn"));
    // Starts as true so that the later check for false also proves that the handler ran; a message
    // that was never sent would leave it true.
    bool popupAt112 = true;
    MessageDispacher::Instance().AddNotification(
        LanternEvent::AddRecordCount,
        DelMessageHandle::Bind(nullptr, [&](Notification&) { popupAt112 = Popup() != nullptr; }));
    ASSERT_TRUE(Tap("btnSignIn"));
    EXPECT_EQ(Tracks("打卡_入口点击"), 1u);
    EXPECT_FALSE(popupAt112) << "112 goes before the reply";
    // These checks come straight after the tap, with no time passed: the record, the next leg and
    // the star effect do not wait for the server. Only the pop-up depends on the reply.
    EXPECT_EQ(Player().GetRecordCount(), 1);
    EXPECT_EQ(Distance(), Metres(6511));
    EXPECT_FALSE(ActiveAt("btnSignIn"));
    EXPECT_TRUE(MainPanelBase::clockStartShop);
    EXPECT_TRUE(ActiveAt("fx_DaKa"));

    ASSERT_TRUE(WaitForClaims(1));
    const nlohmann::json ext = Claims()[0]["extensions"];
    EXPECT_EQ(Claims()[0]["gameCode"], "GameLanternCat");
    // The claim carries its ids as strings, and punchId counts spots from 1, so the first spot of
    // city 2 is sent as "1".
    EXPECT_EQ(ext["cityId"], "2");
    EXPECT_EQ(ext["punchId"], "1");
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->scenicName, "蜘蛛侠栈道");

    // The effect's end shows the first mark.
    Step(1.1);
    EXPECT_FALSE(ActiveAt("fx_DaKa"));
    EXPECT_TRUE(Find("devilBG/Mark0")->ActiveSelf());
    EXPECT_FALSE(Find("devilBG/Mark1")->ActiveSelf());

    // A second tap on a stale button (the spot is settled) checks nothing in.
    Record(LanternEvent::AddRecordCount);
    // Calls the handler directly because the button is hidden by now and could not be tapped. With
    // no reached spot waiting, it has to stop before it sends the record message.
    panel->SignlnBtn();
    EXPECT_TRUE(SeenOf(LanternEvent::AddRecordCount).empty());
    EXPECT_TRUE(log().Contains("不能打卡！"));
}

TEST_F(JourneyTest, TheLastSpotOfACityNamesItsSpotAfterTheCityChangedAndClearsTheMarks) {
    // Four check-ins put the cat on the way to the fifth and last spot, so this check-in moves the
    // record on to city 3 at once, before the claim's reply arrives.
    WalkIn(2, 2, 4);
    Arrive();
    Record(LanternEvent::UPCrtyName);
    ASSERT_TRUE(Tap("btnSignIn"));
    EXPECT_EQ(Player().currentCityID, 3);
    EXPECT_EQ(TextOf("top/coinText"), "杭州西湖");
    EXPECT_EQ(Find("Scenery/BG")->Get<engine::Image>()->sprite->path, "Texture/mainScenic/杭州西湖");
    EXPECT_EQ(Find("top/btnMap/imageMap")->Get<engine::Image>()->sprite->path, "Texture/mainIcon/杭州西湖");
    EXPECT_EQ(Distance(), Metres(8999));
    ASSERT_TRUE(WaitForClaims(1));
    // City and spot must be the ones just visited, even though the record already points at the
    // next city. Reading them from the record at this point would give city 3.
    EXPECT_EQ(Claims()[0]["extensions"]["cityId"], "2");
    EXPECT_EQ(Claims()[0]["extensions"]["punchId"], "5");
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->scenicName, "摩天轮");
    // The marks are drawn again when the star effect ends, and by then they count the new city,
    // which has no check-ins yet.
    Step(1.1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Find("devilBG/Mark" + std::to_string(i))->ActiveSelf()) << i;
}

// A whole leg walked tick by tick at speeds whose float sums round: the walked total must land on the
// spots' exact sum, else the next city's map starts below (or above) 0 %.
class JourneyWholeLegTest : public JourneyTest, public testing::WithParamInterface<int> {};

// Param: the cat's level (1.21, 1.45 and 1.58 metres a second).
TEST_P(JourneyWholeLegTest, TheWalkedTotalIsTheExactSumOfTheSpotsAtTheEndOfACity) {
    Parlor::Game::SetMotivate(false); // no pop-up over the map
    WalkIn(GetParam(), 2, 4);
    EXPECT_EQ(Distance(), Metres(19999));
    // Calls the pedometer directly instead of running the clock, since the leg takes roughly
    // 12,700 to 16,500 ticks at these speeds. The upper bound merely keeps a leg that never ends
    // from hanging the test.
    for (int tick = 0; tick < 100000 && panel->moveDis > 0; ++tick) panel->Pedometer();
    ASSERT_EQ(Distance(), "可以");
    // 广州塔: 3866 + 6511 + 8555 + 9966 + 19999.
    EXPECT_EQ(Player().step, 48897.0f);
    ASSERT_TRUE(Tap("btnSignIn"));
    ASSERT_EQ(Player().currentCityID, 3);
    auto* map = dynamic_cast<Parlor::MapPanel*>(UIManager::Instance().OpenUI(EnumUI::MapPanel, {}));
    ASSERT_NE(map, nullptr);
    StepFrames(1);
    EXPECT_EQ(map->journeyText->text, "0.00%");
}

INSTANTIATE_TEST_SUITE_P(Speeds, JourneyWholeLegTest, testing::Values(2, 3, 4));

class JourneyNoRewardTest : public JourneyTest, public testing::WithParamInterface<int> {};

// Param: rewards off (0), on with a refused claim (1), on with a paid claim without awards (2).
TEST_P(JourneyNoRewardTest, WithoutRewardsOrWithAFailedClaimNoPopUpOpensAndTheCheckInCounts) {
    const bool motivate = GetParam() != 0;
    Parlor::Game::SetMotivate(motivate);
    WalkIn(2);
    Arrive();
    if (GetParam() == 1)
        ScriptReply("/api/v1/game/finished",
                    {{"code", 1006},
                     {"msg", "already settled"},
                     {"data", {{"awards", {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 100}}}}}}});
    if (GetParam() == 2)
        ScriptReply("/api/v1/game/finished",
                    {{"code", 0}, {"msg", "success"}, {"data", {{"awards", nlohmann::json::array()}}}});
    Record(LanternEvent::AddRecordCount);
    panel->SignlnBtn();
    EXPECT_EQ(SeenOf(LanternEvent::AddRecordCount).size(), 1u);
    EXPECT_EQ(Player().GetRecordCount(), 1);
    EXPECT_EQ(Distance(), Metres(6511));
    // The condition is never true, so this simply lets half a real second pass, giving a late
    // claim or pop-up the time to appear before both are checked.
    RunUntilReal([] { return false; }, 0.5);
    std::size_t claims = 0;
    for (const auto& request : server.Requests())
        if (request.Path() == "/api/v1/game/finished") ++claims;
    EXPECT_EQ(claims, motivate ? 1u : 0u);
    EXPECT_EQ(Popup(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rewards, JourneyNoRewardTest, testing::Values(0, 1, 2));

TEST_F(JourneyTest, TheCheckInPanelsMessageResumesTheSceneAndPlaysTheStars) {
    WalkIn(2);
    Arrive();
    // This message stands for the resume part of a check-in made in another panel: it restarts the
    // scene and the effect. The check-in itself is counted by the separate record message further
    // down, in time for the effect's end to show the mark.
    Notification(LanternEvent::ISBtnTrue).Send();
    EXPECT_FALSE(ActiveAt("btnSignIn"));
    EXPECT_TRUE(MainPanelBase::clockStartShop);
    EXPECT_TRUE(engine::tween::IsTweening(Find("Scenery/BG")));
    EXPECT_FLOAT_EQ(panel->renUI->timeScale, 0.8f);
    EXPECT_TRUE(ActiveAt("fx_DaKa"));
    EXPECT_FALSE(panel->focusMar->halo.at("btnSignIn")->ActiveSelf());
    Notification(LanternEvent::AddRecordCount).Send(); // the panel's 112
    // A second resume while the scene moves keeps one tween per tile.
    Notification(LanternEvent::ISBtnTrue).Send();
    // Pause returns how many tweens it stopped, so 1 proves that the second resume did not stack
    // another on the tile. Play sets it going again for the rest of the test.
    EXPECT_EQ(engine::tween::Pause(Find("Scenery/BG")), 1);
    engine::tween::Play(Find("Scenery/BG"));
    Step(1.1);
    EXPECT_FALSE(ActiveAt("fx_DaKa"));
    EXPECT_TRUE(Find("devilBG/Mark0")->ActiveSelf());
    EXPECT_EQ(Distance(), Metres(6511));
}

TEST_F(JourneyTest, TheJourneyEndsAfterTheLastSpotOfCityFour) {
    Parlor::Game::SetMotivate(false); // no pop-up over the grid
    WalkIn(2, 4, 4);
    Arrive();
    ASSERT_TRUE(Tap("btnSignIn"));
    EXPECT_EQ(Distance(), "已到终点");
    // The value -1 marks the finished journey and is distinct from 0, which means a reached spot
    // is waiting for its check-in.
    EXPECT_FLOAT_EQ(panel->moveDis, -1);
    EXPECT_FALSE(MainPanelBase::clockStartShop);
    EXPECT_EQ(MainPanelBase::destinationHind, "已到终点");
    EXPECT_FALSE(ActiveAt("SpeedBadge"));
    Step(3);
    EXPECT_EQ(Distance(), "已到终点");

    // A tile dropped on the walking place now goes back to its cell, not walking.
    auto other = SaveCat(1, 6);
    Parlor::ItemBox* tile = Parlor::Game::instance()->gridMgr()->SetGrid(other);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(testing_support::Drag(rt(), Path("Panel/Cell6/itme"), Path("WalkLayer")));
    StepFrames(1);
    EXPECT_FALSE(tile->catCondition);
    EXPECT_EQ(tile->Owner().Parent(), Find("Panel/Cell6"));
    EXPECT_EQ(Player().exhibitionCat, walker);
}

class JourneyNewRunTest : public JourneyTest, public testing::WithParamInterface<int> {};

// Param 0: saved mid-leg; 1: saved while a reached spot waited for its check-in.
TEST_P(JourneyNewRunTest, ANewRunStartsTheCurrentLegAtItsFullDistance) {
    const int waiting = GetParam();
    SkipTutorial();
    ClearCats();
    walker = SaveCat(1, 3, true);
    MoveTo(3, 2);
    Player().clockCount = 2 + waiting;
    // A deliberately wrong total: the opening must work it out again from the finished spots
    // instead of trusting the saved number.
    Player().step = 123456;
    Open();
    EXPECT_EQ(Distance(), Metres(28488)) << "the third spot of 杭州西湖";
    EXPECT_EQ(Player().clockCount, 2);
    EXPECT_FALSE(ActiveAt("btnSignIn"));
    EXPECT_TRUE(MainPanelBase::clockStartShop);
    // 广州塔 whole and the first two spots of 杭州西湖.
    EXPECT_FLOAT_EQ(Player().step, 3866 + 6511 + 8555 + 9966 + 19999 + 8999 + 16788);
    EXPECT_TRUE(Find("devilBG/Mark1")->ActiveSelf());
    EXPECT_FALSE(Find("devilBG/Mark2")->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Saved, JourneyNewRunTest, testing::Values(0, 1));

TEST_F(JourneyTest, WithoutTheWalkingTileTheDistanceStandsAndTheBadgeUsesTheSavedCat) {
    WalkIn(2);
    // Only the reference to the walking tile is dropped; the saved cat stays in the record. The
    // badge can therefore still show its speed, while the ticks that fall due within the next 4 s
    // must not shorten the leg.
    MainPanelBase::catItem.Reset();
    Notification pet(LanternEvent::SetCatSpeed);
    pet.SetInt("SetCatSpeed", 1);
    pet.Send();
    EXPECT_EQ(TextOf("SpeedBadge/speetText"), "1.21米/秒");
    Step(4);
    EXPECT_EQ(Distance(), Metres(3866));
}

TEST_F(JourneyTest, AnotherCatSentWalkingReplacesTheWalkerAndTheSameTileChangesNothing) {
    WalkIn(1);
    Parlor::ItemBox* first = MainPanelBase::catItem.Get();
    ASSERT_NE(first, nullptr);
    auto other = SaveCat(3, 6);
    Parlor::ItemBox* second = Parlor::Game::instance()->gridMgr()->SetGrid(other);
    // Lets one tick pass, so the leg is already at 3865 when the cats change. A leg restarted by
    // the swap would show 3866 again and be noticed.
    Step(2.1);
    const std::string before = Distance();

    ASSERT_TRUE(testing_support::Drag(rt(), Path("Panel/Cell6/itme"), Path("catAnimation")));
    StepFrames(1);
    EXPECT_EQ(MainPanelBase::catItem.Get(), second);
    EXPECT_FALSE(first->catCondition);
    EXPECT_TRUE(second->catCondition);
    EXPECT_EQ(Player().exhibitionCat, other);
    EXPECT_FLOAT_EQ(Parlor::Game::instance()->dataService()->speed(), other->speed);
    EXPECT_EQ(Distance(), before) << "the leg goes on";
    EXPECT_EQ(TextOf("SpeedBadge/speetText"), "1.45米/秒");
    EXPECT_EQ(panel->catAnimObj->Name(), "3063");
    // The walking sound must play once, not once for each cat sent walking.
    EXPECT_EQ(Playing(MainPanel::kWalkSound), 1u);

    // The walker dropped again.
    Record(LanternEvent::GuidanceCallback);
    // Here the old walker and the new one are the same tile, so clearing the old one's flag must
    // not leave the tile marked as not walking.
    Notification again(LanternEvent::StartCatWalk);
    again.SetItem("CatData", engine::Ref<Parlor::ItemBox>(second));
    again.Send();
    EXPECT_EQ(MainPanelBase::catItem.Get(), second);
    EXPECT_TRUE(second->catCondition);
    EXPECT_FALSE(first->catCondition);
}

TEST_F(JourneyTest, QuizAnswersBecomeClaimsAndOnlyAPaidAnswerOpensThePopUp) {
    WalkIn(1, 3);
    for (int answer : {1, 2}) {
        SCOPED_TRACE(answer);
        // Claims add up over the loop, so each round waits for one more than before and reads the
        // entry at the old count.
        const std::size_t before = Claims().size();
        Notification quiz(LanternEvent::ShowTips);
        quiz.SetString("Tips", "答对了");
        quiz.SetInt("TipsTY", answer);
        quiz.SetFloat("Bonus", 1);
        quiz.Send();
        EXPECT_FALSE(IsOpen(EnumUI::ShowTips));
        ASSERT_TRUE(WaitForClaims(before + 1));
        const nlohmann::json ext = Claims()[before]["extensions"];
        EXPECT_EQ(ext["scenicId"], "3");
        EXPECT_EQ(ext["answerId"], std::to_string(answer));
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(std::any_cast<std::string>(Popup()->popupArps.at(1)), std::to_string(answer));
        EXPECT_EQ(std::any_cast<std::string>(Popup()->popupArps.at(2)), "1");
        // Closing it lets the next round, and the refusals below, start without a pop-up, so an
        // open one can only come from the answer under test.
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::PopupPanel), false);
    }
    // A refused answer carries data but opens nothing; nor does a paid answer without awards.
    const nlohmann::json refused = {
        {"code", 1006},
        {"msg", "already settled"},
        {"data", {{"awards", {{{"awardType", 0}, {"currency", "GOLD"}, {"amount", 100}}}}}}};
    const nlohmann::json empty = {
        {"code", 0}, {"msg", "success"}, {"data", {{"awards", nlohmann::json::array()}}}};
    for (const nlohmann::json& reply : {refused, empty}) {
        SCOPED_TRACE(reply.dump());
        ScriptReply("/api/v1/game/finished", reply);
        Notification quiz(LanternEvent::ShowTips);
        quiz.SetInt("TipsTY", 1);
        quiz.SetFloat("Bonus", 1);
        quiz.Send();
        RunUntilReal([] { return false; }, 0.5);
        EXPECT_EQ(Popup(), nullptr);
    }
}

TEST_F(JourneyTest, StepAwardsFlyFromTheWalkingCat) {
    WalkIn(1);
    QM::GameAward award;
    award.awardType = 0;
    award.currency = "GOLD";
    award.amount = 150;
    Notification n(LanternEvent::stepAward);
    n.SetItem("stepAward", std::vector<QM::GameAward>{award, award});
    n.Send();
    // A very short step, so the icons are counted while they are still in flight.
    Step(0.01);
    const auto icons = rt().GetScene().FindComponents<SDKWrapper::RewardConllectItem>(false);
    EXPECT_EQ(icons.size(), 20u) << "ten icons per award";
}

TEST_F(JourneyTest, ANewModelIsPlayedOnlyWhileTheCatIsOnItsWay) {
    WalkIn(1);
    Parlor::catAnimation* walking = MainPanelBase::catObj.Get();
    // Loading a model does not by itself tell the panel about it. The message hands over the
    // reference, and the panel then picks the animation: "move" on the way, or the template's own
    // "walk" while waiting.
    engine::SceneObject* model = walking->LoadCat("3065");
    Notification n(LanternEvent::InTheCat);
    n.SetItem("catObj", engine::Ref<engine::SceneObject>(model));
    n.Send();
    EXPECT_EQ(panel->catAnimObj.Get(), model);
    EXPECT_EQ(panel->catUI->currentAnimation(), "move");

    // Waiting at a spot: the new model stays as its template loads it.
    Arrive();
    engine::SceneObject* waiting = walking->LoadCat("3066");
    n.SetItem("catObj", engine::Ref<engine::SceneObject>(waiting));
    n.Send();
    EXPECT_EQ(panel->catAnimObj.Get(), waiting);
    EXPECT_EQ(panel->catUI->currentAnimation(), "walk");
}

} // namespace
} // namespace main_screen_test
