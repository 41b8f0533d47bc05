// The walking cat on the main screen: its model by icon, the hint hand and the petting (double speed for
// 60 s, the sway, the petting bubbles and their claim), the 300-second cycle and the tips when the cat
// cannot walk.
#include "game/rewards/RewardSceneTest.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Network.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/Entity.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/data/Store.h"
#include "game/grid/catAnimation.h"
#include "game/rewards/BubbleAwardObj.h"
#include "sdk/net/game/GameAward.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Parlor::catAnimation;
using reward_test::kFinished;

struct Heard {
    int id = 0;
    const Notification* message = nullptr;
    int speed = 0;
    std::string tips;
    engine::SceneObject* model = nullptr;
};

class CatAnimationTest : public reward_test::RewardSceneTest {
  protected:
    // The main screen at level 4 (no reward bubbles), with a walking cat of icon `icon` unless empty.
    catAnimation& Open(const std::string& icon = "3061") {
        Begin(4);
        if (!icon.empty()) {
            auto cat = std::make_shared<Parlor::Entity>();
            cat->level = 1;
            cat->icon = icon;
            Player().entityList.push_back(cat);
            Player().exhibitionCat = cat;
        }
        for (int id : {LanternEvent::ShowTips, LanternEvent::SetCatSpeed, LanternEvent::InTheCat})
            MessageDispacher::Instance().AddNotification(
                id, DelMessageHandle::Bind(nullptr, [this, id](Notification& n) {
                    Heard h;
                    h.id = id;
                    h.message = &n;
                    h.speed = n.GetInt("SetCatSpeed");
                    h.tips = n.GetString("Tips");
                    if (auto* m = n.GetItemAs<engine::Ref<engine::SceneObject>>("catObj")) h.model = m->Get();
                    heard.push_back(h);
                }));
        OpenMain();
        cat = main->Find("catAnimation")->Get<catAnimation>();
        return *cat;
    }
    std::vector<Heard> HeardOf(int id) const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.id == id) out.push_back(h);
        return out;
    }
    bool HandShown() const { return cat->handImage->ActiveSelf(); }
    float X() const { return cat->Owner().Transform().LocalPosition().x; }
    std::vector<BubbleAwardObj*> PettingBubbles() const { return BubblesIn(cat->TounCatRedTra.Get()); }
    // Waits for the hand (at most 9 s after the arming) and pets the cat.
    void Pet() {
        ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 9.1));
        cat->onClick();
        StepFrames(1);
    }

    catAnimation* cat = nullptr;
    std::vector<Heard> heard;
};

TEST_F(CatAnimationTest, ATapBeforeTheHandDoesNothingAndTheHandComesFiveToNineSecondsIn) {
    Open();
    EXPECT_TRUE(cat->Owner().ActiveSelf());
    EXPECT_FALSE(HandShown());
    cat->onClick();
    Step(4.9);
    cat->onClick();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(PettingBubbles().empty());
    EXPECT_TRUE(Opened("TipsPanel").empty());

    Step(4.2);
    ASSERT_TRUE(HandShown());
    EXPECT_FALSE(cat->isTouch);
    // The hand rocks between +15 and -15 degrees.
    float lowest = 360, highest = -360;
    for (int i = 0; i < 240; ++i) {
        StepFrames(1);
        float z = cat->handImage->Transform().LocalEulerAngles().z;
        if (z > 180) z -= 360;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
    }
    EXPECT_NEAR(highest, 15, 0.5);
    EXPECT_NEAR(lowest, -15, 0.5);
}

TEST_F(CatAnimationTest, ATapWhileTheCatCannotWalkShowsWhyAndKeepsTheHand) {
    Open();
    ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 9.1));
    Parlor::MainPanelBase::clockStartShop = false;
    for (const char* why : {"请先打卡哦", "已到终点"}) {
        SCOPED_TRACE(why);
        ClearOpened();
        Parlor::MainPanelBase::destinationHind = why;
        cat->onClick();
        const auto tips = Opened("TipsPanel");
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(std::any_cast<std::string>(tips[0].args[0]), why);
        EXPECT_TRUE(HandShown());
        EXPECT_TRUE(HeardOf(LanternEvent::SetCatSpeed).empty());
        EXPECT_TRUE(PettingBubbles().empty());
    }
}

TEST_F(CatAnimationTest, APettingDoublesTheSpeedForSixtySecondsAndSwaysTheCatMeanwhile) {
    Open();
    const float x = X();
    Pet();
    EXPECT_FALSE(HandShown());
    EXPECT_TRUE(cat->isTouch);
    const auto tips = HeardOf(LanternEvent::ShowTips);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].tips, "猫咪感受到关怀，速度x2");
    auto speed = HeardOf(LanternEvent::SetCatSpeed);
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(speed[0].speed, 2);

    float farthest = x;
    Step(0.5);
    for (int i = 0; i < 120; ++i) {
        StepFrames(1);
        farthest = std::max(farthest, X());
    }
    EXPECT_NEAR(farthest, x + 10, 0.5);
    // The sway's end puts the cat back exactly where it started, whatever the frame it falls in.
    Step(57);
    ASSERT_EQ(HeardOf(LanternEvent::SetCatSpeed).size(), 1u);
    Step(0.6);
    speed = HeardOf(LanternEvent::SetCatSpeed);
    ASSERT_EQ(speed.size(), 2u);
    EXPECT_EQ(speed[1].speed, 1);
    EXPECT_EQ(speed[1].message, speed[0].message);
    EXPECT_FLOAT_EQ(X(), x);
    Step(3);
    EXPECT_FLOAT_EQ(X(), x);
}

TEST_F(CatAnimationTest, TheHandComesBackOnlyWithTheCycleThatTheFirstPettingStarted) {
    Open();
    Pet();
    // First run of the cycle 600 s after the petting, the hand 5 to 9 s later.
    Step(599);
    EXPECT_FALSE(HandShown());
    ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 10.5));
    // A second petting keeps the cycle: the next run is 300 s after the first one, not 600 s after it.
    Pet();
    Step(280);
    EXPECT_FALSE(HandShown());
    ASSERT_TRUE(RunUntil([&] { return HandShown(); }, 30));
}

TEST_F(CatAnimationTest, APettingBubbleClaimsTheFreeEnvelopeAndTheFourthPettingDropsNone) {
    Open();
    Pet();
    ASSERT_EQ(PettingBubbles().size(), 1u);
    BubbleAwardObj* bubble = PettingBubbles()[0];
    EXPECT_EQ(bubble->AwarTY, BubbleAwardObj::kFree);
    EXPECT_EQ(bubble->CatCount, 0);
    EXPECT_GT(bubble->Owner().Transform().LocalPosition().y, 900) << "falls from 1000 above its slot";

    // Three more pettings (the hand is offered again by hand here, not by the cycle).
    for (int i = 0; i < 3; ++i) {
        cat->isTouch = false;
        cat->onClick();
    }
    StepFrames(1);
    EXPECT_EQ(PettingBubbles().size(), 3u);
    EXPECT_EQ(cat->dailyEnvelope, 3);
    EXPECT_TRUE(cat->TounCatProID.empty());

    ASSERT_TRUE(Settle());
    const int slot = PettingBubbles()[1]->ParentID;
    PettingBubbles()[1]->OnClick();
    StepFrames(1);
    EXPECT_EQ(PettingBubbles().size(), 2u);
    EXPECT_EQ(cat->TounCatProID, std::vector<int>{slot});
    EXPECT_EQ(cat->dailyEnvelope, 2);
    ASSERT_TRUE(Settle());
    const auto claims = Sent(kFinished, "GameBubble__free");
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_TRUE(claims[0]["extensions"].is_null());
    const auto opened = Opened("PopupPanel");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::any_cast<const std::vector<QM::GameAward>&>(opened[0].args[0]).size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(opened[0].args[1]), "3");
    EXPECT_EQ(std::any_cast<std::string>(opened[0].args[2]), "1");

    // Without network the claim fails: no dialog, the slot is free all the same.
    rt().GetNetwork().Set(engine::Reachability::NotReachable);
    PettingBubbles()[0]->OnClick();
    StepFrames(1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Opened("PopupPanel").size(), 1u);
    EXPECT_EQ(cat->TounCatProID.size(), 2u);
}

TEST_F(CatAnimationTest, ModelsLoadByIconAtTheirScaleAndAMissingModelLeavesNone) {
    Open();
    // The main screen loaded the walking cat's model; without a model there is no reload, no message.
    EXPECT_NE(cat->catObj.Get(), nullptr);
    EXPECT_EQ(cat->LoadCat("none"), nullptr);
    heard.clear();
    cat->SetCatImage();
    EXPECT_TRUE(HeardOf(LanternEvent::InTheCat).empty());

    struct Case {
        const char* icon;
        float scale;
    };
    for (const Case& c : {Case{"3072", 0.15f}, Case{"3061", 0.4f}, Case{"3090", 0.4f}}) {
        SCOPED_TRACE(c.icon);
        engine::Ref<engine::SceneObject> previous = cat->catObj;
        engine::SceneObject* model = cat->LoadCat(c.icon);
        ASSERT_NE(model, nullptr);
        StepFrames(1);
        EXPECT_FALSE(previous);
        EXPECT_EQ(cat->catObj.Get(), model);
        EXPECT_EQ(model->Parent(), cat->catTrans.Get());
        EXPECT_EQ(cat->catTrans->ChildCount(), 1u);
        const engine::Vec3 at = model->Transform().LocalPosition();
        EXPECT_EQ(at.x, 0);
        EXPECT_EQ(at.y, -50);
        const engine::Vec3 scale = model->Transform().LocalScale();
        EXPECT_FLOAT_EQ(scale.x, c.scale);
        EXPECT_FLOAT_EQ(scale.y, c.scale);
        EXPECT_FLOAT_EQ(scale.z, 1);
        auto* skeleton = model->Get<engine::SkeletonAnimation>();
        ASSERT_NE(skeleton, nullptr);
        for (const char* animation : {"run", "move", "walk"}) EXPECT_TRUE(skeleton->HasAnimation(animation));
    }

    // The reload takes the save record's walking cat and hands the new model to the main screen.
    Player().exhibitionCat->icon = "3072";
    cat->SetCatImage();
    const auto inTheCat = HeardOf(LanternEvent::InTheCat);
    ASSERT_EQ(inTheCat.size(), 1u);
    EXPECT_EQ(inTheCat[0].model, cat->catObj.Get());
    EXPECT_FLOAT_EQ(cat->catObj->Transform().LocalScale().x, 0.15f);

    // An icon without a model leaves none, and the reload then does nothing.
    EXPECT_EQ(cat->LoadCat("0000"), nullptr);
    StepFrames(1);
    EXPECT_FALSE(cat->catObj);
    EXPECT_EQ(cat->catTrans->ChildCount(), 0u);
    heard.clear();
    cat->SetCatImage();
    EXPECT_TRUE(HeardOf(LanternEvent::InTheCat).empty());
}

TEST_F(CatAnimationTest, EveryCatalogueCatHasItsWalkingModel) {
    Open();
    auto store = Parlor::Game::instance()->gameConfig()->GetConfig<Parlor::Store>();
    ASSERT_NE(store, nullptr);
    ASSERT_FALSE(store->storeConfigs.empty());
    for (const auto& entry : store->storeConfigs) {
        SCOPED_TRACE(entry->icon);
        engine::SceneObject* model = cat->LoadCat(entry->icon);
        ASSERT_NE(model, nullptr);
        auto* skeleton = model->Get<engine::SkeletonAnimation>();
        ASSERT_NE(skeleton, nullptr);
        for (const char* animation : {"run", "move", "walk"}) EXPECT_TRUE(skeleton->HasAnimation(animation));
    }
}

TEST_F(CatAnimationTest, WithoutAWalkingCatTheCatIsHiddenWhenTheMainScreenFirstShows) {
    Open("");
    EXPECT_FALSE(cat->Owner().ActiveSelf());
}

} // namespace
