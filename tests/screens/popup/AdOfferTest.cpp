// The ad-offer dialogs: the opener's action runs only from the play button, which closes the dialog;
// the close and backdrop follow the tutorial stage at every feed of the pooled dialog, and the native ad
// view comes and goes with it.
#include "game/GameSceneFixture.h"
#include "support/JavaFixture.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Screen.h"
#include "engine/ui/input/InputDriver.h"
#include "framework/SoundMgr.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "screens/popup/AdvertisingPanel.h"
#include "screens/popup/PopupADCommonPanel.h"
#include "sdk/ads/SdkMgr.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Args = std::vector<engine::java::Arg>;

// Opens two ad-offer dialogs in a running game, taps their buttons by scene path and checks what
// each tap left behind: the run counter, the table of open panels, the playing sounds and the
// recorded Java calls. Counting() hands a dialog an action that raises runs, so the counter tells
// whether a tap reached it. The Java recorder keeps gathering calls across openings, so a test
// that wants the counts of one opening clears it first. Stage() has to come before Open(), since
// the stage takes effect when the dialog is fed.
class AdOfferTest : public testing_support::GameSceneFixture {
  protected:
    // The Java simulation is created after the game has started but before the ad SDK is
    // initialised, so it is in place for whatever Init calls. The recorder is cleared last, which
    // keeps start-up calls out of the tests' counts.
    void SetUp() override {
        GameSceneFixture::SetUp();
        rt().GetScreen().SetSize(1080, 1920);
        StartGame();
        java = std::make_unique<testing_support::JavaFixture>(rt());
        Vel::Lumo::SdkMgr::Init();
        java->Sim().Recorder().Clear();
    }
    // The Java fixture was built on the runtime, so it has to go before the base class tears down.
    void TearDown() override {
        java.reset();
        GameSceneFixture::TearDown();
    }

    void Stage(int firstLogin) {
        Parlor::Game::instance()->dataService()->playerData()->firstLogin = firstLogin;
    }

    // Opens the dialog `id` and runs the frame in which it starts.
    UIPanel* Open(EnumUI id, const ObjectArgs& args) {
        UIPanel* panel = UIManager::Instance().OpenUI(id, args);
        StepFrames(1);
        return panel;
    }
    ObjectArgs Counting() {
        return ObjectArgs{std::function<void()>([this] { ++runs; })};
    }
    // A missing entry and an entry with a null panel both count as closed.
    bool IsOpen(EnumUI id) const {
        auto it = UIManager::Instance().dicOpenPanels.find(static_cast<int>(id));
        return it != UIManager::Instance().dicOpenPanels.end() && it->second;
    }
    bool TapIn(UIPanel* panel, const std::string& child) {
        return testing_support::Tap(rt(), panel->OwnerPtr()->Path() + "/" + child);
    }
    std::vector<host::java_sim::RecordedCall> AdCalls(const char* method) const {
        return java->Calls(host::java_sim::kAdClass, method);
    }
    // Reward sounds playing now that do not loop.
    std::size_t RewardSounds() const {
        std::size_t playing = 0;
        // Empty slots and sources without a clip are passed over before the clip's path is read.
        for (auto& source : Parlor::Game::instance()->soundMgr()->AudioSourceList)
            if (source && source->clip && source->clip->path == Parlor::PopupADCommonPanel::kSoundPath &&
                source->isPlaying() && !source->loop)
                ++playing;
        return playing;
    }

    std::unique_ptr<testing_support::JavaFixture> java;
    int runs = 0;
};

TEST_F(AdOfferTest, ThePooledDialogFollowsTheTutorialStageAtEveryFeed) {
    UIPanel* first = nullptr;
    // Stages 2 and 3 lie on either side of the limit. The final 0 follows a 3, so the reused
    // dialog has to hide its close button and bring the backdrop back.
    for (int stage : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(stage);
        Stage(stage);
        java->Sim().Recorder().Clear();
        // The sound of an earlier round may still be playing, so the check is for one more than
        // before, not for exactly one.
        const std::size_t sounds = RewardSounds();
        auto* panel = dynamic_cast<Parlor::PopupADCommonPanel*>(Open(EnumUI::PopupADCommonPanel, Counting()));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(RewardSounds(), sounds + 1);
        if (!first) first = panel;
        EXPECT_EQ(panel, first);
        const bool over = stage > 2;
        EXPECT_EQ(panel->btnClose->ActiveSelf(), over);
        EXPECT_EQ(panel->btnBG->ActiveSelf(), !over);
        EXPECT_TRUE(panel->btnPlay->ActiveSelf());
        const auto shown = AdCalls("showMixtureView");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].args, (Args{std::string("弹窗红包界面_原生"), 1420.0f, 500.0f}));

        if (over) {
            ASSERT_TRUE(TapIn(panel, "btnClose"));
        } else {
            // During the tutorial there is no way out but playing.
            EXPECT_FALSE(engine::InputDriver(rt()).Tap(*panel->btnClose));
            ASSERT_TRUE(TapIn(panel, "btnPlay"));
        }
        EXPECT_FALSE(IsOpen(EnumUI::PopupADCommonPanel));
        const auto dismissed = AdCalls("dismissMixtureView");
        ASSERT_EQ(dismissed.size(), 1u);
        EXPECT_EQ(dismissed[0].args, (Args{std::string("弹窗红包界面_原生")}));
    }
}

TEST_F(AdOfferTest, CloseNeverRunsTheActionAndAFeedWithoutOneForgetsTheLast) {
    Stage(3);
    UIPanel* panel = Open(EnumUI::PopupADCommonPanel, Counting());
    ASSERT_TRUE(TapIn(panel, "btnClose"));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(IsOpen(EnumUI::PopupADCommonPanel));

    // Neither feed holds a callable action. The first opening put one into this same instance, so
    // a leftover would raise runs to 1 at the play tap.
    for (const ObjectArgs& args : {ObjectArgs{}, ObjectArgs{std::string("not an action")}}) {
        ASSERT_EQ(Open(EnumUI::PopupADCommonPanel, args), panel);
        ASSERT_TRUE(TapIn(panel, "btnPlay"));
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(IsOpen(EnumUI::PopupADCommonPanel));
    }
}

TEST_F(AdOfferTest, PlayRunsTheActionOnceThenCloses) {
    Stage(0);
    bool openWhenRun = false;
    // The action looks the dialog up while it is running, which pins the order: action first,
    // closing second.
    ObjectArgs args{std::function<void()>([&] {
        ++runs;
        openWhenRun = IsOpen(EnumUI::PopupADCommonPanel);
    })};
    UIPanel* panel = Open(EnumUI::PopupADCommonPanel, args);
    ASSERT_TRUE(TapIn(panel, "btnPlay"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(openWhenRun);
    EXPECT_FALSE(IsOpen(EnumUI::PopupADCommonPanel));
    // A few more frames would expose a delayed second run.
    StepFrames(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdOfferTest, ThePlainerTwinRunsItsActionFromGetOnlyAndClosesEitherWay) {
    auto* panel = dynamic_cast<AdvertisingPanel*>(Open(EnumUI::PopupAdvertisingPanel, Counting()));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(TapIn(panel, "btnClose"));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(IsOpen(EnumUI::PopupAdvertisingPanel));

    // The counter is still 0 here, so the 1 expected below comes from this opening's action alone.
    ASSERT_EQ(Open(EnumUI::PopupAdvertisingPanel, Counting()), panel);
    ASSERT_TRUE(TapIn(panel, "btnGet"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log().Contains("看广告！！!!!!!!!!!!!"));
    EXPECT_TRUE(log().Contains("等待回调！！"));
    EXPECT_FALSE(IsOpen(EnumUI::PopupAdvertisingPanel));
    // It carries no native ad view.
    EXPECT_TRUE(AdCalls("showMixtureView").empty());
}

} // namespace
