// The reward bubbles of the main screen against the local reward server: when they drop and what they
// hold by level, the cap of two counted bubbles, chests, the ticket bubble and its data, free and video
// envelopes.
#include "game/rewards/RewardSceneTest.h"
#include "support/PointerHelpers.h"

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Sprite.h"
#include "framework/ResManager.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "game/Timer.h"
#include "game/data/Entity.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/grid/catAnimation.h"
#include "game/rewards/BubbleAwardMgr.h"
#include "game/rewards/BubbleAwardObj.h"
#include "sdk/net/game/GameAward.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Parlor::BubbleAwardMgr;
using reward_test::Award;
using reward_test::kFinished;
using reward_test::kStart;
using reward_test::Paid;

// Integer draws answered per range (the lower end when a range has no script), float draws from a
// queue (the lower end when it is empty).
class RangeRandom : public engine::RandomSource {
  public:
    std::map<std::pair<int, int>, std::deque<int>> ints;
    std::deque<float> floats;
    int Range(int min, int maxExclusive) override {
        auto it = ints.find({min, maxExclusive});
        if (it == ints.end() || it->second.empty()) return min;
        int v = it->second.front();
        if (it->second.size() > 1) it->second.pop_front();
        return v;
    }
    float Range(float min, float) override {
        if (floats.empty()) return min;
        float v = floats.front();
        floats.pop_front();
        return v;
    }
};

nlohmann::json Tickets(const std::vector<std::pair<const char*, const char*>>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [level, remain] : entries)
        list.push_back({{"level", level}, {"num", "1"}, {"maxTimes", "1"}, {"remainTimes", remain}});
    return {
        {"code", 0},
        {"msg", "success"},
        {"data",
         {{"awards", nlohmann::json::array()}, {"extensions", {{"gameLanternCat", {{"tickets", list}}}}}}}};
}

class BubbleAwardMgrTest : public reward_test::RewardSceneTest {
  protected:
    // The next state reply for the ticket schedule. The main screen asks the savings pot's state in the
    // same frame and either request may reach the server first, so both get this reply (it holds no
    // savings-pot record).
    void ScriptStart(const nlohmann::json& reply, bool held = false) {
        Script(kStart, reply, held);
        Script(kStart, reply, held);
    }
    // The game at level `leve` with the main screen open; with `scripted` the draws come from `random`.
    BubbleAwardMgr& Open(int leve, bool scripted = false, double showSeconds = 2) {
        Begin(leve, showSeconds);
        if (scripted) engine::Random::SetSource(random);
        OpenMain();
        mgr = main->Find("BubbleGrid")->Get<BubbleAwardMgr>();
        return *mgr;
    }
    // Integer draws that make every timed drop an envelope, and a video one whenever allowed.
    void EnvelopesOnly() {
        random->ints[{0, 2}] = {0};
        random->ints[{0, 10}] = {0};
    }

    std::vector<int> Kinds() const {
        std::vector<int> out;
        for (BubbleAwardObj* b : MainBubbles()) out.push_back(b->AwarTY);
        return out;
    }
    int Counted() const {
        int n = 0;
        for (int k : Kinds()) n += k != BubbleAwardObj::kTicket;
        return n;
    }
    BubbleAwardObj* BubbleOfKind(int kind) const {
        for (BubbleAwardObj* b : MainBubbles())
            if (b->AwarTY == kind) return b;
        return nullptr;
    }
    bool DropPending() const {
        return Parlor::Timer::instance().HasAction(
            Parlor::TimerAction::Of(mgr, &BubbleAwardMgr::DropRedEnvelope));
    }
    void Tap(BubbleAwardObj* b) {
        ASSERT_NE(b, nullptr);
        b->OnClick();
        StepFrames(1);
    }

    std::shared_ptr<RangeRandom> random = std::make_shared<RangeRandom>();
    BubbleAwardMgr* mgr = nullptr;
};

TEST_F(BubbleAwardMgrTest, TheMainScreenTemplateWiresTheBubblesAndTheWalkingCat) {
    Open(4);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    engine::SceneObject* grid = main->Find("BubbleGrid");
    EXPECT_EQ(grid->Components().front().get(), mgr);
    EXPECT_EQ(mgr->Grid.Get(), grid);
    EXPECT_GE(grid->ChildCount(), 3u);
    EXPECT_EQ(mgr->GridID, (std::vector<int>{0, 1, 2}));
    auto* cat = main->Find("catAnimation")->Get<Parlor::catAnimation>();
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->handImage.Get(), main->Find("catAnimation/handImage"));
    EXPECT_EQ(cat->catTrans.Get(), main->Find("catAnimation/catTrans"));
    EXPECT_EQ(cat->TounCatRedTra.Get(), main->Find("catAnimation/TounCatRedTra"));
    EXPECT_EQ(cat->TounCatRedTra->ChildCount(), 3u);
    EXPECT_EQ(cat->thisBtn.Get(), main->Find("catAnimation")->Get<engine::Button>());

    // The bubble template: the component and its button on the root, the picture on a child image.
    engine::SceneObject* bubble = ResManager::Instance().LoadPrefab(BubbleAwardMgr::kBubbleTemplate);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->Name(), "BubbleAwardObj");
    auto* obj = bubble->Get<BubbleAwardObj>();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->thisButton.Get(), bubble->Get<engine::Button>());
    ASSERT_TRUE(obj->AwarImage);
    EXPECT_NE(obj->AwarImage->OwnerPtr(), bubble);
    for (const char* picture : {BubbleAwardMgr::kFreePicture, BubbleAwardMgr::kVideoPicture,
                                BubbleAwardMgr::kChestPicture, BubbleAwardMgr::kTicketPicture})
        EXPECT_TRUE(ResManager::Instance().LoadSprite(picture)) << picture;
}

TEST_F(BubbleAwardMgrTest, BelowLevelFiveNothingDropsAndLevelFiveDropsTheTicketAtOnce) {
    Open(4);
    Step(300);
    EXPECT_TRUE(MainBubbles().empty());
    EXPECT_FALSE(DropPending());

    Player().leve = 5;
    Notification(LanternEvent::ISBubble).Send();
    StepFrames(1);
    ASSERT_EQ(Kinds(), std::vector<int>{BubbleAwardObj::kTicket});
    BubbleAwardObj* ticket = MainBubbles()[0];
    ASSERT_TRUE(ticket->AwarImage->sprite);
    EXPECT_EQ(ticket->AwarImage->sprite, ResManager::Instance().LoadSprite(BubbleAwardMgr::kTicketPicture));
    // It falls from 1000 above its slot's centre to the centre in 10 s.
    EXPECT_GT(ticket->Owner().Transform().LocalPosition().y, 900);
    Step(10.1);
    EXPECT_LT(std::abs(ticket->Owner().Transform().LocalPosition().y), 10.5f);

    // The first counted bubble comes intervalTime (40 to 60) seconds after the re-plan.
    const int wait = mgr->intervalTime;
    EXPECT_GE(wait, 40);
    EXPECT_LE(wait, 60);
    Step(wait - 10.1 - 0.5);
    EXPECT_EQ(Counted(), 0);
    Step(1);
    EXPECT_EQ(Counted(), 1);
}

TEST_F(BubbleAwardMgrTest, TwoCountedBubblesStopTheDropsUntilATapReArmsThem) {
    Open(5);
    // Two drops within 120 s; the third, at most 180 s in, finds both on screen.
    Step(185);
    ASSERT_EQ(Counted(), 2);
    EXPECT_FALSE(DropPending());
    Step(300);
    EXPECT_EQ(Counted(), 2);
    EXPECT_EQ(mgr->dailyEnvelope, 2);
    // Two slots of three are taken by counted bubbles, the third by the ticket.
    EXPECT_TRUE(mgr->GridID.empty());

    BubbleAwardObj* counted = nullptr;
    for (BubbleAwardObj* b : MainBubbles())
        if (b->AwarTY != BubbleAwardObj::kTicket) counted = b;
    const int slot = counted->ParentID;
    Tap(counted);
    EXPECT_EQ(Counted(), 1);
    EXPECT_EQ(mgr->GridID, std::vector<int>{slot});
    EXPECT_TRUE(DropPending());
    Step(61);
    EXPECT_EQ(Counted(), 2);
    ASSERT_TRUE(Settle());
}

struct LevelCase {
    int leve;
    int advertisingMax;
    std::vector<int> twoDrops; // kinds of the first two counted bubbles, in drop order
};

class BubbleLevelTest : public BubbleAwardMgrTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(BubbleLevelTest, VideoBubblesFollowTheHighestLevel) {
    const LevelCase& c = GetParam();
    EnvelopesOnly();
    Open(c.leve, true);
    EXPECT_EQ(mgr->AdvertisingMax, c.advertisingMax);
    Step(40.5);
    Step(40.5);
    std::vector<int> kinds;
    for (BubbleAwardObj* b : MainBubbles())
        if (b->AwarTY != BubbleAwardObj::kTicket) kinds.push_back(b->AwarTY);
    // Slots are taken from the front of the free list: the ticket in 0, then 1 and 2.
    EXPECT_EQ(kinds, c.twoDrops);
    EXPECT_EQ(mgr->Advertising, static_cast<int>(std::count(kinds.begin(), kinds.end(), 1)));
}

INSTANTIATE_TEST_SUITE_P(Levels, BubbleLevelTest,
                         testing::Values(LevelCase{5, 0, {BubbleAwardObj::kFree, BubbleAwardObj::kFree}},
                                         LevelCase{12, 1, {BubbleAwardObj::kVideo, BubbleAwardObj::kFree}},
                                         LevelCase{20, 2, {BubbleAwardObj::kVideo, BubbleAwardObj::kVideo}}));

struct ChestCase {
    int leve;
    float draw; // the weighted choice's draw from 0 to 100
    const char* dialog;
};

class ChestTest : public BubbleAwardMgrTest, public testing::WithParamInterface<ChestCase> {};

TEST_P(ChestTest, AChestGivesTheCatDialogBelowLevelTenAndSometimesTheFreeUpgradeFrom) {
    const ChestCase& c = GetParam();
    random->ints[{0, 2}] = {1};
    random->floats = {c.draw};
    Open(c.leve, true);
    Step(40.5);
    ASSERT_NE(BubbleOfKind(BubbleAwardObj::kChest), nullptr);
    ClearOpened();
    Tap(BubbleOfKind(BubbleAwardObj::kChest));
    EXPECT_TRUE(Tracked("气泡红包_宝箱点击"));
    const bool catDialog = std::string(c.dialog) == "PopupCatPanel";
    EXPECT_TRUE(Opened(catDialog ? "PopupFreeUPPanel" : "PopupCatPanel").empty());
    const auto opened = Opened(c.dialog);
    ASSERT_EQ(opened.size(), 1u);
    const ObjectArgs& args = opened[0].args;
    if (catDialog) {
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(std::any_cast<int>(args[0]), 1);
        EXPECT_NE(std::any_cast<std::shared_ptr<Parlor::Entity>>(args[1]), nullptr);
    } else {
        ASSERT_EQ(args.size(), 1u);
        EXPECT_NE(std::any_cast<std::shared_ptr<Parlor::Entity>>(args[0]), nullptr);
    }
    // Below level 10 the weighted choice is not drawn at all.
    EXPECT_EQ(random->floats.empty(), c.leve >= 10);
}

INSTANTIATE_TEST_SUITE_P(Chests, ChestTest,
                         testing::Values(ChestCase{9, 1.0f, "PopupCatPanel"},
                                         ChestCase{12, 7.5f, "PopupFreeUPPanel"},
                                         ChestCase{12, 8.0f, "PopupCatPanel"},
                                         ChestCase{12, 60.0f, "PopupCatPanel"}));

TEST_F(BubbleAwardMgrTest, TheTicketUsesTheLastLevelForAnOverlargeCountWithoutSavingIt) {
    ScriptStart(Tickets({{"5", "1"}, {"10", "1"}, {"15", "1"}}));
    Open(5);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->DrawAward, (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(mgr->DrawAward2, (std::vector<int>{1, 1, 1}));
    Player().drawAwardCount = 5;
    ClearOpened();

    BubbleAwardObj* ticket = BubbleOfKind(BubbleAwardObj::kTicket);
    Tap(ticket);
    EXPECT_TRUE(Tracked("气泡红包_抽奖卷点击"));
    auto opened = Opened("PopupCashPanel");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(std::any_cast<bool>(opened[0].args[0]));
    EXPECT_EQ(std::any_cast<int>(opened[0].args[1]), 15);
    EXPECT_EQ(Player().drawAwardCount, 2);
    // Lowered in memory only: the save file keeps what it had.
    auto saved = Utility::Load<Parlor::PlayerData>("PlayerData");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->drawAwardCount, 0);

    // The ticket stays and answers every tap; the slots and counts do not move.
    const std::vector<int> freeSlots = mgr->GridID;
    ASSERT_EQ(BubbleOfKind(BubbleAwardObj::kTicket), ticket);
    Tap(ticket);
    EXPECT_EQ(Opened("PopupCashPanel").size(), 2u);
    EXPECT_EQ(mgr->GridID, freeSlots);
    EXPECT_EQ(mgr->dailyEnvelope, 0);
}

struct ClaimCase {
    int leve;
    const char* remain;
    bool claimable;
};

class TicketClaimTest : public BubbleAwardMgrTest, public testing::WithParamInterface<ClaimCase> {};

TEST_P(TicketClaimTest, ATicketIsClaimableFromItsLevelWhileItHasAClaimLeft) {
    const ClaimCase& c = GetParam();
    ScriptStart(Tickets({{"5", "1"}, {"10", "1"}, {"15", c.remain}}));
    Open(c.leve);
    ASSERT_TRUE(Settle());
    Player().drawAwardCount = 2;
    Tap(BubbleOfKind(BubbleAwardObj::kTicket));
    const auto opened = Opened("PopupCashPanel");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::any_cast<bool>(opened[0].args[0]), c.claimable);
    EXPECT_EQ(std::any_cast<int>(opened[0].args[1]), 15);
}

INSTANTIATE_TEST_SUITE_P(Tickets, TicketClaimTest,
                         testing::Values(ClaimCase{14, "1", false}, ClaimCase{15, "1", true},
                                         ClaimCase{20, "1", true}, ClaimCase{20, "0", false}));

TEST_F(BubbleAwardMgrTest, TicketTapsBeforeTheDataAskOnceAtATime) {
    // The start's request is held; two taps meanwhile show the tip and send nothing more.
    ScriptStart(Tickets({{"5", "1"}}), true);
    Open(5);
    StepFrames(3);
    ASSERT_TRUE(mgr->TicketRequestPending());
    BubbleAwardObj* ticket = BubbleOfKind(BubbleAwardObj::kTicket);
    Tap(ticket);
    Tap(ticket);
    const auto tips = Opened("TipsPanel");
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(tips[1].args[0]), "正在连接服务器！");
    EXPECT_TRUE(Opened("PopupCashPanel").empty());
    Release();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Sent(kStart, "GameLanternCat").size(), 1u);
    Tap(ticket);
    EXPECT_EQ(Opened("PopupCashPanel").size(), 1u);
}

TEST_F(BubbleAwardMgrTest, AFailedTicketAnswerLeavesTheListsEmptyAndTheNextTapAsksAgain) {
    ScriptStart({{"code", 500}, {"msg", "服务器繁忙"}});
    Open(5);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(mgr->DrawAward.empty());
    Tap(BubbleOfKind(BubbleAwardObj::kTicket));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Sent(kStart, "GameLanternCat").size(), 2u);
    EXPECT_EQ(mgr->DrawAward, (std::vector<int>{5, 10, 15, 20}));
}

TEST_F(BubbleAwardMgrTest, ANewTicketAnswerReplacesTheListsInsteadOfAddingToThem) {
    Open(4);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->DrawAward, (std::vector<int>{5, 10, 15, 20}));
    EXPECT_EQ(mgr->DrawAward2, (std::vector<int>{1, 1, 1, 1}));
    ScriptStart(Tickets({{"10", "0"}}));
    mgr->RequestTickets();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mgr->DrawAward, std::vector<int>{10});
    EXPECT_EQ(mgr->DrawAward2, std::vector<int>{0});
}

TEST_F(BubbleAwardMgrTest, AFreeBubbleClaimsWithAnEmptyRecordAndOpensTheRedPacketDialog) {
    random->ints[{0, 2}] = {0};
    Open(5, true);
    Step(40.5);
    BubbleAwardObj* free = BubbleOfKind(BubbleAwardObj::kFree);
    ASSERT_NE(free, nullptr);
    ASSERT_TRUE(free->AwarImage->sprite);
    EXPECT_EQ(free->AwarImage->sprite, ResManager::Instance().LoadSprite(BubbleAwardMgr::kFreePicture));
    ASSERT_TRUE(Settle());
    const std::size_t before = server.Requests().size();
    Tap(free);
    EXPECT_TRUE(Tracked("气泡红包_免费红包点击"));
    ASSERT_TRUE(Answered(before + 1));
    const auto claims = Sent(kFinished, "GameBubble__free");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_TRUE(claims[0]["extensions"].is_object());
    const auto opened = Opened("PopupPanel");
    ASSERT_EQ(opened.size(), 1u);
    const auto& awards = std::any_cast<const std::vector<QM::GameAward>&>(opened[0].args[0]);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_GE(awards[0].amount, 300);
    EXPECT_LE(awards[0].amount, 800);
    EXPECT_EQ(std::any_cast<std::string>(opened[0].args[1]), "3");
    EXPECT_EQ(std::any_cast<std::string>(opened[0].args[2]), "1");

    // A refused claim (the daily limit) opens nothing; the bubble, its slot and the count are settled.
    Step(40.5);
    free = BubbleOfKind(BubbleAwardObj::kFree);
    ASSERT_NE(free, nullptr);
    Script(kFinished, {{"code", 1001}, {"msg", "红包领取次数已用完"}});
    Tap(free);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Opened("PopupPanel").size(), 1u);
    EXPECT_EQ(Counted(), 0);
    EXPECT_EQ(mgr->dailyEnvelope, 0);
}

class VideoBubbleTest : public BubbleAwardMgrTest {
  protected:
    // A video bubble at level 12, tapped, and the play button of its offer dialog tapped (the video
    // starts).
    void Watch(const char* script, double showSeconds) {
        EnvelopesOnly();
        Open(12, true, showSeconds);
        java->ScriptAds("*", script);
        Step(40.5);
        ASSERT_NE(BubbleOfKind(BubbleAwardObj::kVideo), nullptr);
        ASSERT_TRUE(Settle());
        Tap(BubbleOfKind(BubbleAwardObj::kVideo));
        EXPECT_TRUE(Tracked("气泡红包_广告红包点击"));
        EXPECT_EQ(mgr->Advertising, 0);
        StepFrames(1);
        ASSERT_TRUE(testing_support::Tap(rt(), kOfferPlay));
    }
    static constexpr const char* kOfferPlay = "Canvas/UIRoot/PopupLayer/PopupADCommonPanel/btnPlay";
    std::vector<std::string> Amounts() const {
        std::vector<std::string> out;
        for (const auto& o : Opened("PopupShowPanel")) out.push_back(std::any_cast<std::string>(o.args[0]));
        return out;
    }
    const nlohmann::json awards = nlohmann::json::array({Award(0, 1500), Award(3, 20.5)});
};

TEST_F(VideoBubbleTest, TheAmountOpensWhenTheVideoClosesAfterTheClaimWasPaid) {
    Script(kFinished, Paid(awards));
    Watch("show,reward,hide", 10);
    // The reward comes at 5 s, the claim is answered long before the close at 10 s.
    ASSERT_TRUE(RunUntil([&] { return !Sent(kFinished, "GameBubble").empty(); }, 6));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Amounts().empty());
    EXPECT_FLOAT_EQ(mgr->redAmountCount, 1520.5f);
    // Each award flies to its counter: ten icons apiece.
    EXPECT_EQ(SDKWrapper::RewardCollectMgr::instance().InFlight(), 20u);
    Step(6);
    EXPECT_EQ(Amounts(), std::vector<std::string>{"1520.5"});
    EXPECT_TRUE(Sent(kFinished, "GameBubble")[0]["extensions"].is_null());
}

TEST_F(VideoBubbleTest, TheAmountOpensWhenTheClaimIsPaidAfterTheVideoClosed) {
    Script(kFinished, Paid(awards), true);
    Watch("show,reward,hide", 2);
    Step(3);
    EXPECT_TRUE(Amounts().empty());
    Release();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Amounts(), std::vector<std::string>{"1520.5"});
    Step(3);
    EXPECT_EQ(Amounts().size(), 1u);
}

TEST_F(VideoBubbleTest, AFailedClaimOpensNoAmount) {
    Script(kFinished, {{"code", 500}, {"msg", "服务器繁忙"}});
    Watch("show,reward,hide", 2);
    Step(3);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Sent(kFinished, "GameBubble").size(), 1u);
    EXPECT_TRUE(Amounts().empty());
}

TEST_F(VideoBubbleTest, AVideoClosedWithoutRewardClaimsNothingAndOpensNoAmount) {
    Watch("show,hide", 2);
    Step(3);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Sent(kFinished, "GameBubble").empty());
    EXPECT_TRUE(Amounts().empty());
}

TEST_F(VideoBubbleTest, AVideoThatFailsToLoadShowsTheTip) {
    Watch("fail", 2);
    Step(3);
    const auto tips = Opened("TipsPanel");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(tips[0].args[0]), "视频加载失败！");
    EXPECT_TRUE(Amounts().empty());
}

} // namespace
