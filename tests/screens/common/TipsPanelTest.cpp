// The tip screen on the real start scene: its text, its rise, its own close time per message, and taps
// passing through it.
#include "screens/common/TipsPanel.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/MainPanelBase.h"
#include "host/HostScene.h"
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <any>
#include <string>

namespace {

constexpr int kTipId = static_cast<int>(EnumUI::ShowTips);

class TipsPanelTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        MessageDispacher::Instance().Clear();
        Parlor::MainPanelBase::ResetStatics();
        host::RegisterHostComponents();
        ASSERT_TRUE(host::LoadStartScene(rt()));
        engine::Scene& scene = rt().GetScene();
        if (engine::SceneObject* sdk = scene.FindByName("QMSDK", true)) scene.Destroy(sdk);
        StepFrames(3);
        // Only the tip on screen: the start's loading panel goes.
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::LoadingPanel), true);
        StepFrames(1);
    }
    void TearDown() override {
        MessageDispacher::Instance().Clear();
        Parlor::MainPanelBase::ResetStatics();
        RuntimeFixture::TearDown();
    }

    Parlor::TipsPanel* Feed(std::any message) {
        UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::ShowTips, ObjectArgs{std::move(message)});
        return dynamic_cast<Parlor::TipsPanel*>(panel);
    }
    static bool Open() {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(kTipId);
        return it != open.end() && it->second.Get() != nullptr;
    }
    static float Y(Parlor::TipsPanel& tip) { return tip.Owner().Transform().LocalPosition().y; }
    static std::string Text(Parlor::TipsPanel& tip) { return tip.tipsText->text; }
};

TEST_F(TipsPanelTest, RisesFiftyInOneSecondStaysThreeAndIsParked) {
    Parlor::TipsPanel* tip = Feed(std::string("视频加载失败！"));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(Text(*tip), "视频加载失败！");
    EXPECT_FLOAT_EQ(Y(*tip), 200);
    EXPECT_EQ(tip->Owner().Parent()->Name(), "TipsLayer");
    Step(0.5);
    // The default ease (out-quad) at half time: 200 + 50 * 0.75.
    EXPECT_NEAR(Y(*tip), 237.5f, 0.6f);
    Step(0.5 + kFrameSeconds);
    EXPECT_FLOAT_EQ(Y(*tip), 250);
    Step(3 - 3 * kFrameSeconds);
    EXPECT_TRUE(Open());
    Step(3 * kFrameSeconds);
    EXPECT_FALSE(Open());
    EXPECT_EQ(tip->Owner().Parent()->Name(), "Pool");

    // The next tip reuses the parked object and gets its full time again.
    Parlor::TipsPanel* again = Feed(std::string("second"));
    EXPECT_EQ(again, tip);
    EXPECT_FLOAT_EQ(Y(*again), 200);
    Step(4 - 3 * kFrameSeconds);
    EXPECT_TRUE(Open());
    Step(3 * kFrameSeconds);
    EXPECT_FALSE(Open());
}

TEST_F(TipsPanelTest, NonTextArgumentsShowAnEmptyTip) {
    struct Case {
        const char* name;
        ObjectArgs args;
    };
    const Case cases[] = {{"number", {std::any(42)}},
                          {"C string", {std::any("literal")}},
                          {"empty any", {std::any()}},
                          {"no element", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Feed(std::string("previous")), nullptr);
        auto* tip = dynamic_cast<Parlor::TipsPanel*>(UIManager::Instance().OpenUI(EnumUI::ShowTips, c.args));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(Text(*tip), "");
        EXPECT_FLOAT_EQ(Y(*tip), 200);
    }
}

// Every feed owns a full rise and stay: a re-feed during the rise and one during the stay both end
// 4 s after themselves, never at the first message's time.
TEST_F(TipsPanelTest, ReFeedsKeepTheirFullTime) {
    for (double refeedAt : {0.5, 3.5}) {
        SCOPED_TRACE(refeedAt);
        Parlor::TipsPanel* tip = Feed(std::string("first"));
        ASSERT_NE(tip, nullptr);
        Step(refeedAt);
        Feed(std::string("second"));
        EXPECT_EQ(Text(*tip), "second");
        EXPECT_FLOAT_EQ(Y(*tip), 200);
        Step(0.5);
        // The new rise starts at 200, not where the killed one was heading.
        EXPECT_NEAR(Y(*tip), 237.5f, 0.6f);
        Step(4 - 0.5 - 3 * kFrameSeconds);
        EXPECT_TRUE(Open());
        EXPECT_FLOAT_EQ(Y(*tip), 250);
        Step(3 * kFrameSeconds);
        EXPECT_FALSE(Open());
    }
}

TEST_F(TipsPanelTest, TapsPassThroughAnOpenTip) {
    engine::Scene& scene = rt().GetScene();
    engine::SceneObject* below = scene.CreateObject("Below", scene.Find("Canvas/UIRoot/PanelLayer"));
    // Right under the risen tip's background and text.
    below->Transform().SetAnchoredPosition({0, Parlor::TipsPanel::kEndY});
    below->Transform().SetSizeDelta({400, 60});
    below->Add<engine::Image>();
    int clicks = 0;
    below->Add<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    StepFrames(1);

    ASSERT_NE(Feed(std::string("over the button")), nullptr);
    Step(1.5);
    ASSERT_TRUE(Open());
    testing_support::Tap(rt(), "Canvas/UIRoot/PanelLayer/Below");
    EXPECT_EQ(clicks, 1);
}

} // namespace
