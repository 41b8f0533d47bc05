// The loading overlay: when a tap may cancel it, what Hide and a second Show do, its spinner and that it
// takes every tap.
#include "support/PointerHelpers.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/input/GraphicRaycaster.h"
#include "sdk/SdkComponents.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMLoadingView.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using QM::QMLoadingView;
using testing_support::Tap;

// The view is created below the canvas under its class name. The same path serves to see whether
// the overlay is open and to aim the taps.
constexpr const char* kOverlay = "QMCanvas/QMLoadingView";

// Each test starts with an SDK canvas and no overlay. Which Show call's action ran, and how often,
// is read from the tags in `ran`.
class QMLoadingViewTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RegisterSdkComponents();
        engine::SceneObject* go = rt().GetScene().CreateObject("QMCanvas");
        // The base of the overlay's drawing order: the test that expects 1010 counts 1000 on top
        // of this 10.
        go->Add<engine::Canvas>()->sortingOrder = 10;
        go->Add<QM::QMCanvas>();
    }
    void TearDown() override {
        QM::QMGlobalData::GameHeight = 0;
        RuntimeFixture::TearDown();
    }

    // The returned action captures this fixture, so it may run only while the test is alive.
    // Distinct tags tell a replaced action from the one that replaced it.
    std::function<void()> Count(const std::string& tag) {
        return [this, tag] { ran.push_back(tag); };
    }
    bool Open() { return rt().GetScene().Find(kOverlay) != nullptr; }

    std::vector<std::string> ran;
};

TEST_F(QMLoadingViewTest, ATapCancelsOnlyFromThreeSecondsOnAndRunsTheActionOnce) {
    QMLoadingView::Show(Count("cancel"));
    // Just short of the three second limit. The tap is asserted to have landed, so an overlay that
    // is still open means the tap was refused, not missed.
    Step(2.9);
    ASSERT_TRUE(Tap(rt(), kOverlay));
    EXPECT_TRUE(Open());
    EXPECT_TRUE(ran.empty());

    // Steps to 3.1 on the runtime's clock instead of adding 0.2, so any time the earlier step or
    // the tap used beyond 2.9 is not counted twice.
    Step(3.1 - rt().Time().time);
    ASSERT_TRUE(Tap(rt(), kOverlay));
    EXPECT_FALSE(Open());
    EXPECT_EQ(QMLoadingView::Instance(), nullptr);
    EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
    Step(1);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(QMLoadingViewTest, HideClosesWithoutEverRunningTheCancelAction) {
    QMLoadingView::Show(Count("first"));
    Step(1);
    QMLoadingView::Hide();
    EXPECT_FALSE(Open());
    // Goes to 6 s after Show, well past the three second limit, so an action still waiting
    // anywhere would have had time to run.
    Step(5);
    EXPECT_TRUE(ran.empty());
    QMLoadingView::Hide(); // nothing to close

    // A later overlay starts with its own action and its own wait.
    QMLoadingView::Show(Count("second"));
    Step(2.9);
    ASSERT_TRUE(Tap(rt(), kOverlay));
    EXPECT_TRUE(Open());
    // 2.9 + 0.2 = 3.1 s after the second Show. The tap at 2.9 was refused although far more than
    // three seconds had passed since the first one.
    Step(0.2);
    ASSERT_TRUE(Tap(rt(), kOverlay));
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST_F(QMLoadingViewTest, ASecondShowReplacesTheActionWhileTheFirstWaitStillCounts) {
    QMLoadingView::Show(Count("first"));
    QMLoadingView* view = QMLoadingView::Instance();
    Step(2);
    // Only the action changes. If this call restarted the wait, the tap 1.1 s later would be
    // refused and the overlay would stay open.
    QMLoadingView::Show(Count("second"));
    EXPECT_EQ(QMLoadingView::Instance(), view);
    Step(1.1); // 3.1 s after the first Show, 1.1 s after the second
    ASSERT_TRUE(Tap(rt(), kOverlay));
    EXPECT_FALSE(Open());
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

// Two turns a second are 720 degrees, or 12 a frame at 60 frames a second: 15 frames give 180, 60
// give 720, which looks like no change, and 8 give 96. Clockwise means that z falls.
TEST_F(QMLoadingViewTest, TheSpinnerTurnsClockwiseTwiceASecond) {
    QMLoadingView::Show(nullptr);
    StepFrames(1); // the overlay starts
    engine::SceneObject* spinner = QMLoadingView::Instance()->loadingTrans.Get();
    ASSERT_NE(spinner, nullptr);
    auto angle = [&] { return spinner->Transform().LocalEulerAngles().z; };
    const float start = angle();
    StepFrames(15); // a quarter of a second: half a turn
    const float half = angle();
    EXPECT_NEAR(half - start, -180, 1);
    StepFrames(60); // two more whole turns
    EXPECT_NEAR(angle(), half, 1);
    StepFrames(8);
    // The angle may have wrapped, so the difference is -96 or +264. Taking off 360 makes both
    // negative, and fmod, which keeps the sign of its first argument, gives -96 either way.
    EXPECT_NEAR(std::fmod(angle() - half - 360, 360.0f), -96, 1);
}

TEST_F(QMLoadingViewTest, DrawnAboveEverythingItTakesEveryTap) {
    // Something tappable on the game's canvas below.
    engine::SceneObject* game = rt().GetScene().CreateObject("Canvas");
    game->Add<engine::Canvas>();
    engine::SceneObject* button = rt().GetScene().CreateObject("Button", game);
    button->Add<engine::Image>();
    QMLoadingView::Show(Count("cancel"));
    StepFrames(1);

    auto* canvas = QMLoadingView::Instance()->Owner().Get<engine::Canvas>();
    EXPECT_EQ(canvas->EffectiveSortingOrder(), 1010);
    // The middle of the 750 by 1334 screen and two opposite corners, 5 pixels in, so an overlay
    // smaller than the screen would miss at least one.
    for (engine::Vec2 at : {engine::Vec2{375, 667}, engine::Vec2{5, 5}, engine::Vec2{745, 1329}}) {
        auto hits = engine::GraphicRaycaster::RaycastAll(rt().GetScene(), at);
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front().object.Get(), &QMLoadingView::Instance()->Owner()) << at.x << "," << at.y;
    }
}

TEST_F(QMLoadingViewTest, WithoutACanvasNothingShowsAndNothingRuns) {
    // Removes the canvas that SetUp made; Show then has nowhere to put the overlay and must drop
    // the action too.
    rt().GetScene().DestroyAll();
    QMLoadingView::Show(Count("cancel"));
    EXPECT_EQ(QMLoadingView::Instance(), nullptr);
    QMLoadingView::Hide();
    Step(4);
    EXPECT_TRUE(ran.empty());
}

} // namespace
