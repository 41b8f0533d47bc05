// The reward pop-up on its real template: feeds by kind, the two-stage claim on one pooled instance,
// the withdrawal threshold, the native ad view, the fly effect, and feeds it cannot show.
#include "screens/popup/PopupTestBase.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/SoundMgr.h"
#include "framework/data/StaticCategory.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/fx/RewardConllectItem.h"
#include "game/rules/DataService.h"
#include "screens/popup/PopupPanel.h"
#include "support/PointerHelpers.h"

#include <cmath>
#include <string>
#include <vector>

namespace popup_test {
namespace {

using Parlor::PopupPanel;
using Awards = std::vector<QM::GameAward>;

// Feeds the reward pop-up through UIManager, taps its claim button and reads the result back from
// the scene's texts, sprites and active flags, from the recorded Java calls and from the log. A
// feed is an argument list in fixed order: awards, kind, multiplier and, for kind 4, a spot name.
// The first claim tap feeds the same instance again for its second stage, and the second tap
// closes it and sends the reward flying. Since the instance is pooled, what one feed sets can
// still show in the next, so the order of the feeds within a test matters.
class PopupPanelTest : public PopupTestBase {
  protected:
    PopupPanel* Open(const ObjectArgs& args) {
        UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::PopupPanel, args);
        StepFrames(1);
        return dynamic_cast<PopupPanel*>(panel);
    }
    // Kind and multiplier travel as strings, in the element order the panel reads. A spot name
    // would be a fourth element, so tests that need one build the list themselves.
    PopupPanel* Open(Awards awards, std::string kind, std::string multiplier = "1") {
        return Open(ObjectArgs{std::move(awards), std::move(kind), std::move(multiplier)});
    }
    bool TapClaim() { return testing_support::Tap(rt(), PopupPath("PopupPanel/btnClose")); }
    bool IsOpen(EnumUI id) { return UIManager::Instance().dicOpenPanels.contains(static_cast<int>(id)); }
    std::string SpriteOf(std::string_view relative) {
        engine::SceneObject* o = Find(relative);
        engine::Image* image = o ? o->Get<engine::Image>() : nullptr;
        return image && image->sprite ? image->sprite->path : "<none>";
    }
    std::string Caption() { return TextOf("PopupPanel/btnClose/btnGetText"); }
    // Reward sounds playing now; `looped` counts those among them that loop.
    std::size_t RewardSounds(std::size_t* looped = nullptr) {
        std::size_t playing = 0;
        if (looped) *looped = 0;
        for (auto& source : Parlor::Game::instance()->soundMgr()->AudioSourceList) {
            // A clip that has finished no longer counts, so the result depends on when it is
            // taken; tests compare it close to the feed.
            if (!source || !source->clip || source->clip->path != PopupPanel::kRewardSound ||
                !source->isPlaying())
                continue;
            ++playing;
            if (looped && source->loop) ++*looped;
        }
        return playing;
    }
};

TEST_F(PopupPanelTest, EachKindSendsItsKeyAndSetsTitleAndCaptionInBothStages) {
    struct Case {
        std::string kind;
        std::string key; // empty: none
        bool title;
        std::string titleSprite;
        bool reminder;
        std::string firstCaption;
    };
    // One pooled instance throughout: a kind outside the table leaves the title as the last feed set it,
    // and once kinds 0 and 3 have hidden the reminder nothing shows it again.
    const std::vector<Case> cases = {
        {"7", "", false, "", true, "领取"},
        {"1", "通用红包弹窗_攻略答题红包_正确", true, "Texture/ui_title2", true, "领取"},
        {"2", "通用红包弹窗_答题红包_错误", true, "Texture/ui_title1", true, "领取"},
        {"7", "", true, "Texture/ui_title1", true, "领取"},
        {"4", "通用红包弹窗_打卡红包", false, "", true, "打卡"},
        {"0", "通用红包弹窗_普通红包", false, "", false, "领取"},
        {"2", "通用红包弹窗_答题红包_错误", true, "Texture/ui_title1", false, "领取"},
        {"3", "通用红包弹窗_气泡免费红包", false, "", false, "领取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + c.kind);
        // The coins stand for the balance with the award already in it, so the hint shows 5000 -
        // 300 = 4700.
        SetCoins(5000);
        ObjectArgs args{Awards{MakeAward(0, 300)}, c.kind, std::string("1")};
        if (c.kind == "4") args.push_back(std::string("雷峰夕照"));
        // Cleared once per kind and not between the stages, so the track counts below add up over
        // both.
        java->Sim().Recorder().Clear();
        PopupPanel* panel = Open(args);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(TextOf("PopupPanel/packetText"), "300");
        EXPECT_EQ(TextOf("PopupPanel/hintText"), "4700/20000");
        EXPECT_EQ(Caption(), c.firstCaption);
        EXPECT_EQ(ActiveAt("PopupPanel/TitleImage"), c.title);
        // The sprite is compared only while the title shows; a hidden title may keep the picture
        // of an earlier kind.
        if (c.title) {
            EXPECT_EQ(SpriteOf("PopupPanel/TitleImage"), c.titleSprite);
        }
        EXPECT_EQ(ActiveAt("PopupPanel/reminderText"), c.reminder);
        EXPECT_EQ(ActiveAt("PopupPanel/reminderTextImage"), c.kind == "4");
        EXPECT_FALSE(ActiveAt("PopupPanel/TextGxhd"));
        EXPECT_FALSE(ActiveAt("PopupPanel/advertisingObj"));
        if (!c.key.empty()) {
            EXPECT_EQ(Tracks(c.key), 1u);
        }

        // The first tap does not close the pop-up. It moves to the second stage, where the caption
        // changes and the extra text and ad object appear.
        ASSERT_TRUE(TapClaim());
        EXPECT_EQ(Tracks("通用红包弹窗_点击确定"), 1u);
        EXPECT_EQ(Caption(), "确定");
        EXPECT_TRUE(ActiveAt("PopupPanel/TextGxhd"));
        EXPECT_TRUE(ActiveAt("PopupPanel/advertisingObj"));
        EXPECT_EQ(ActiveAt("PopupPanel/reminderTextImage"), c.kind == "4");
        EXPECT_EQ(TextOf("PopupPanel/packetText"), "300");
        // The second stage is a full feed of its own, so the kind's key is sent again and the
        // count goes from 1 to 2.
        if (!c.key.empty()) {
            EXPECT_EQ(Tracks(c.key), 2u);
        } else {
            // Kind 7 has no key, so none of the keys of kinds 0 to 4 may have been sent in its
            // place.
            for (int kind = 0; kind <= 4; ++kind)
                EXPECT_EQ(Tracks(std::string(PopupPanel::KindKey(kind))), 0u);
        }

        // The second tap ends the claim. The panel pointer can still be read afterwards because
        // the closed instance is kept for reuse.
        ASSERT_TRUE(TapClaim());
        EXPECT_EQ(Tracks("通用红包弹窗_点击领取"), 1u);
        EXPECT_FALSE(IsOpen(EnumUI::PopupPanel));
        EXPECT_TRUE(panel->Receive);
    }
}

TEST_F(PopupPanelTest, CheckInShowsTheSpotPictureAtItsNativeSize) {
    SetCoins(8000);
    Open(ObjectArgs{Awards{MakeAward(0, 3000)}, std::string("4"), std::string("1"), std::string("断桥残雪")});
    EXPECT_EQ(SpriteOf("PopupPanel/reminderTextImage"), "ClockScenic/断桥残雪");
    // The size is read from the transform after the feed, so it shows that the panel resized the
    // image to 400 by 260 for this sprite.
    const engine::Vec2 size = Find("PopupPanel/reminderTextImage")->Transform().SizeDelta();
    EXPECT_EQ(size.x, 400);
    EXPECT_EQ(size.y, 260);
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "3000");
    EXPECT_EQ(Caption(), "打卡");
}

TEST_F(PopupPanelTest, WithdrawalUnlocksOnlyAtExactlyTwentyThousandBeforeTheReward) {
    struct Case {
        float balance;
        std::string hint;
        bool unlocked;
    };
    // The award of 200 is taken off the balance before the comparison: 20200 gives exactly 20000
    // and unlocks, 20000 gives 19800 and does not. The larger balances show that the test is for
    // equality, not for reaching the limit: 20300 gives 20100 and stays locked.
    const std::vector<Case> cases = {
        {20200, "20000/20000", true},  {20000, "19800/20000", false}, {20300, "20100/20000", false},
        {20400, "20200/20000", false}, {20500, "20300/20000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        SetCoins(c.balance);
        java->Sim().Recorder().Clear();
        Open(Awards{MakeAward(0, 200)}, "0");
        EXPECT_EQ(TextOf("PopupPanel/hintText"), c.hint);
        EXPECT_EQ(SpriteOf("PopupPanel/btnWithdraw/btnWithdrawImage"),
                  c.unlocked ? "Texture/Btn_determine" : "Texture/Btn_Withdrawal");
        // The button takes the tap in the locked cases too; what differs is whether a panel opens
        // and a track is sent.
        ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("PopupPanel/btnWithdraw")));
        EXPECT_EQ(IsOpen(EnumUI::WithdrawPanel), c.unlocked);
        EXPECT_EQ(Tracks("通用红包弹窗_满20000提现"), c.unlocked ? 1u : 0u);
        // The pop-up stays open either way.
        EXPECT_TRUE(IsOpen(EnumUI::PopupPanel));
        // Both panels are closed by hand so that the next balance starts from a fresh opening and
        // not from a panel left over by this round.
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::WithdrawPanel), true);
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::PopupPanel), false);
        StepFrames(1);
    }
}

TEST_F(PopupPanelTest, BothStagesRunOnOnePooledInstanceWithTheAdViewShownDismissedAndShown) {
    SetCoins(1000);
    PopupPanel* first = Open(Awards{MakeAward(0, 100)}, "3");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AdShows(), 1u);
    EXPECT_EQ(AdDismisses(), 0u);

    ASSERT_TRUE(TapClaim());
    // The open panel is looked up again after the tap, because the second stage comes from a
    // reopening that could have produced another instance.
    UIPanel* open = UIManager::Instance().dicOpenPanels[static_cast<int>(EnumUI::PopupPanel)].Get();
    EXPECT_EQ(open, first);
    EXPECT_FALSE(first->Receive);
    EXPECT_EQ(AdDismisses(), 1u);
    EXPECT_EQ(AdShows(), 2u);
    // The dismissal of the parked first stage comes before the second stage's view.
    const auto calls = java->Recorder().Calls();
    // Counts alone cannot tell the order, so the show and dismiss calls are picked out of the
    // recording in sequence.
    std::vector<std::string> order;
    for (const auto& call : calls)
        if (call.method == "showMixtureView" || call.method == "dismissMixtureView")
            order.push_back(call.method);
    EXPECT_EQ(order, (std::vector<std::string>{"showMixtureView", "dismissMixtureView", "showMixtureView"}));

    // The recorder is not cleared in this test, so the second dismissal is the one caused by
    // closing the second stage.
    ASSERT_TRUE(TapClaim());
    EXPECT_EQ(AdDismisses(), 2u);
    EXPECT_TRUE(first->Receive);
    // The next reward opens the same instance in its first stage again.
    EXPECT_EQ(Open(Awards{MakeAward(0, 100)}, "3"), first);
    EXPECT_EQ(Caption(), "领取");
    EXPECT_FALSE(ActiveAt("PopupPanel/advertisingObj"));
}

TEST_F(PopupPanelTest, SeveralAwardsShowTheLastTrackPerAwardAndFlyTheFirstFromThePacket) {
    SetCoins(1000);
    Open(Awards{MakeAward(0, 100), MakeAward(0, 50)}, "3");
    // The amount text is overwritten by each award and ends at the last, 50. The hint takes off
    // the first award only: 1000 - 100 = 900, where the last would give 950 and the sum 850.
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "50");
    EXPECT_EQ(TextOf("PopupPanel/hintText"), "900/20000");
    EXPECT_EQ(Tracks("通用红包弹窗_气泡免费红包"), 2u);
    ASSERT_TRUE(TapClaim());
    // Two awards in each of two stages make four tracks.
    EXPECT_EQ(Tracks("通用红包弹窗_气泡免费红包"), 4u);

    // The packet's position is taken before the tap that closes the pop-up and starts the flight
    // from there.
    const engine::Vec3 from = Find("PopupPanel/packetImage")->Transform().Position();
    ASSERT_TRUE(TapClaim());
    auto& fx = SDKWrapper::RewardCollectMgr::instance();
    EXPECT_GT(fx.InFlight(), 0u);
    // The last icons of the burst wait at the start point for their turn.
    bool atPacket = false;
    for (auto* icon : rt().GetScene().FindComponents<SDKWrapper::RewardConllectItem>(false)) {
        const engine::Vec3 p = icon->Owner().Transform().Position();
        if (std::fabs(p.x - from.x) < 1e-3f && std::fabs(p.y - from.y) < 1e-3f) atPacket = true;
    }
    EXPECT_TRUE(atPacket);
    // The label appears some time after the burst starts, so the scene has to run on until it is
    // active. Its +100 is the first award, not the 50 shown in the packet.
    ASSERT_TRUE(RunUntil([&] { return fx.Label() && fx.Label()->ActiveSelf(); }, 5));
    engine::Text* label = fx.Label()->GetInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "+100");
}

TEST_F(PopupPanelTest, AMultiplierScalesTheShownAmountButNotTheFlightOrTheProgress) {
    SetCoins(1000);
    Open(Awards{MakeAward(0, 150)}, "0", "2");
    // The multiplier applies to the shown text, 150 * 2 = 300, while the hint subtracts the plain
    // 150 from 1000.
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "300");
    EXPECT_EQ(TextOf("PopupPanel/hintText"), "850/20000");
    ASSERT_TRUE(TapClaim());
    // The second stage starts from the stored award again, so the amount stays 300 and is not
    // doubled to 600.
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "300");
    log().Clear();
    ASSERT_TRUE(TapClaim());
    EXPECT_TRUE(log().Contains("RewardCollectMgr Play 0 150"));
}

TEST_F(PopupPanelTest, FeedsItCannotShowAreLoggedAndChangeNothing) {
    SetCoins(1000);
    Open(Awards{MakeAward(0, 100)}, "1");
    // The good feed above has already shown an ad view and played a sound, so the refused feeds
    // are measured against these counts.
    const std::size_t shows = AdShows();
    const std::size_t sounds = RewardSounds();
    struct Case {
        std::string name;
        ObjectArgs args;
    };
    // Each case breaks one demand: at least three elements, a non-empty award list, and a kind
    // that is a string holding a number. The award of 7 would show up as "7" in the packet and 993
    // in the hint if a refused feed got through.
    const std::vector<Case> cases = {
        {"empty", ObjectArgs{}},
        {"two elements", ObjectArgs{Awards{MakeAward(0, 7)}, std::string("0")}},
        {"empty award list", ObjectArgs{Awards{}, std::string("0"), std::string("1")}},
        {"kind not a number", ObjectArgs{Awards{MakeAward(0, 7)}, std::string("x"), std::string("1")}},
        {"kind of another type", ObjectArgs{Awards{MakeAward(0, 7)}, 1.5f, std::string("1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log().Clear();
        // The panel is already open and started, so the feed is sent without running a frame and
        // its effects are checked at once.
        UIManager::Instance().OpenUI(EnumUI::PopupPanel, c.args);
        EXPECT_TRUE(log().Contains("PopupPanel:", engine::LogType::Warning));
        EXPECT_EQ(TextOf("PopupPanel/packetText"), "100");
        EXPECT_EQ(TextOf("PopupPanel/hintText"), "900/20000");
        EXPECT_TRUE(ActiveAt("PopupPanel/TitleImage"));
        EXPECT_EQ(AdShows(), shows);
        EXPECT_EQ(RewardSounds(), sounds);
    }
    // The stored arguments are still those of the last good feed: the reopening is fed in full (second
    // stage caption and its ad view), which a stored bad feed would refuse.
    ASSERT_TRUE(TapClaim());
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "100");
    EXPECT_EQ(Caption(), "确定");
    EXPECT_TRUE(ActiveAt("PopupPanel/advertisingObj"));
    EXPECT_EQ(AdShows(), shows + 1);
}

TEST_F(PopupPanelTest, AnElementZeroThatIsNoAwardListKeepsTheAmountsButStillShowsSoundAndAd) {
    SetCoins(20200);
    Open(Awards{MakeAward(0, 200)}, "1");
    java->Sim().Recorder().Clear();
    // With the balance at 50, a recomputed hint or withdraw button would differ from the 20000 of
    // the first feed, so unchanged values prove that the award part was skipped.
    SetCoins(50);
    const std::size_t sounds = RewardSounds();
    UIManager::Instance().OpenUI(EnumUI::PopupPanel,
                                 ObjectArgs{std::string("no list"), std::string("0"), std::string("1")});
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "200");
    EXPECT_EQ(TextOf("PopupPanel/hintText"), "20000/20000");
    // Kind 0 normally hides the title, so its staying visible shows that the kind was not applied
    // either.
    EXPECT_TRUE(ActiveAt("PopupPanel/TitleImage"));
    EXPECT_EQ(SpriteOf("PopupPanel/btnWithdraw/btnWithdrawImage"), "Texture/Btn_determine");
    EXPECT_EQ(AdShows(), 1u);
    EXPECT_EQ(RewardSounds(), sounds + 1);
}

TEST_F(PopupPanelTest, AnUnreadableMultiplierCountsAsOneAndKindFourWithoutASpotShowsNoPicture) {
    SetCoins(1000);
    // A spot from an earlier check-in is not shown again by a feed that names none.
    Open(ObjectArgs{Awards{MakeAward(0, 90)}, std::string("4"), std::string("1"), std::string("断桥残雪")});
    ASSERT_TRUE(ActiveAt("PopupPanel/reminderTextImage"));
    // "twice" cannot be read as a number, so the factor is 1 and the amount stays 120. With no
    // fourth element, the picture of the feed before has to disappear.
    Open(Awards{MakeAward(0, 120)}, "4", "twice");
    EXPECT_EQ(TextOf("PopupPanel/packetText"), "120");
    EXPECT_FALSE(ActiveAt("PopupPanel/reminderTextImage"));
    EXPECT_EQ(Caption(), "打卡");
}

TEST_F(PopupPanelTest, EveryFeedPlaysTheRewardSoundOnce) {
    SetCoins(1000);
    Open(Awards{MakeAward(0, 120)}, "0");
    std::size_t looped = 0;
    EXPECT_EQ(RewardSounds(&looped), 1u);
    EXPECT_EQ(looped, 0u);
}

// A real check-in claim against the local server, tapped through the template.
TEST_F(PopupPanelTest, ACheckInClaimFromTheServerShowsFliesAndCloses) {
    const Awards awards = Claim("GameLanternCat", {{"cityId", "2"}, {"punchId", "1"}});
    ASSERT_FALSE(awards.empty());
    const float amount = awards.front().amount;
    // The balance is read after the claim, so it already includes the award, which the hint takes
    // off again.
    const auto& table = Parlor::Game::instance()->dataService()->BalanceInfoDictionary();
    const float balance = table.at(0)->amount;

    Open(ObjectArgs{awards, std::string("4"), std::string("1"), std::string("雷峰夕照")});
    const std::string shown = TextOf("PopupPanel/packetText");
    // Server amounts are not fixed here, so the expected text is built with a formatter instead of
    // being written out.
    EXPECT_EQ(shown, Fernwood::SDK::StaticCategory::FormatGeneral(amount, 7));
    EXPECT_EQ(TextOf("PopupPanel/hintText"),
              Fernwood::SDK::StaticCategory::FormatGeneral(balance - amount, 7) + "/20000");
    EXPECT_EQ(SpriteOf("PopupPanel/reminderTextImage"), "ClockScenic/雷峰夕照");
    EXPECT_EQ(Caption(), "打卡");
    ASSERT_TRUE(TapClaim());
    EXPECT_EQ(Caption(), "确定");
    EXPECT_TRUE(ActiveAt("PopupPanel/advertisingObj"));
    // Clearing the log ties the flight entry to the closing tap.
    log().Clear();
    ASSERT_TRUE(TapClaim());
    EXPECT_TRUE(log().Contains("RewardCollectMgr Play 0 " + shown));
    EXPECT_FALSE(IsOpen(EnumUI::PopupPanel));
}

// The threshold with the balance the server returned alongside the award.
TEST_F(PopupPanelTest, TheServersBalanceAfterTheAwardDecidesTheWithdrawal) {
    // The scripted answer pairs an award of 200 with a balance of 20200, so the amount before the
    // award is exactly the 20000 that unlocks the button.
    ScriptPaid(nlohmann::json::array({AwardJson(0, 200)}), 20200);
    const Awards awards = Claim("GameLanternCat", {{"cityId", "2"}, {"punchId", "1"}});
    ASSERT_EQ(awards.size(), 1u);
    Open(awards, "0");
    EXPECT_EQ(TextOf("PopupPanel/hintText"), "20000/20000");
    ASSERT_TRUE(testing_support::Tap(rt(), PopupPath("PopupPanel/btnWithdraw")));
    EXPECT_TRUE(IsOpen(EnumUI::WithdrawPanel));
}

} // namespace
} // namespace popup_test
