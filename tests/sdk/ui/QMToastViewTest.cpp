// The SDK toast: its pop-up timing, a second text during a pop-up, the mirrored height and its drawing
// order.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/input/GraphicRaycaster.h"
#include "sdk/SdkComponents.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMToastView.h"

namespace {

using QM::QMToastView;

// The helpers read the live toast through Instance(), so they may be used only after a Show that
// found a canvas.
class QMToastViewTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RegisterSdkComponents();
        engine::SceneObject* go = rt().GetScene().CreateObject("QMCanvas");
        // The toast's expected order of 110 is this 10 plus 100.
        go->Add<engine::Canvas>()->sortingOrder = 10;
        go->Add<QM::QMCanvas>();
    }
    void TearDown() override {
        QM::QMGlobalData::GameHeight = 0;
        RuntimeFixture::TearDown();
    }

    QMToastView& Toast() { return *QMToastView::Instance(); }
    float Y() { return Toast().toast->Transform().LocalPosition().y; }
    float Alpha() { return Toast().canvasGroup->alpha; }
    const std::string& Text() { return Toast().contentText->text; }
};

// Follows one pop-up of 2 s: it starts 30 below its resting height and transparent, is fully in by
// 0.35 s, still rests at 1.95 s, is leaving at 2.15 s and is gone, 30 above, by 2.35 s.
TEST_F(QMToastViewTest, FadesInRisingStaysThenFadesOutRisingFurther) {
    QMToastView::Show("已复制", false, 2);
    ASSERT_NE(QMToastView::Instance(), nullptr);
    // yPos is the height the panel rests at, not where it is now: at this moment the panel is at
    // 300 - 30 = 270.
    const float rest = Toast().yPos;
    EXPECT_EQ(rest, 300); // the template's resting height
    EXPECT_EQ(Text(), "已复制");
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(Y(), rest - 30);

    Step(0.35);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(Y(), rest);
    Step(1.6); // 1.95 s
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_TRUE(Toast().running);
    Step(0.2); // 2.15 s: leaving
    EXPECT_LT(Alpha(), 1);
    EXPECT_GT(Y(), rest);
    Step(0.2); // 2.35 s
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(Y(), rest + 30);
    EXPECT_FALSE(Toast().running);
}

TEST_F(QMToastViewTest, ASecondToastDuringAPopUpOnlyReplacesTheText) {
    QMToastView::Show("first", false, 2);
    QMToastView* view = QMToastView::Instance();
    Step(1);
    // Asks for the flipped side and 4 s, and both are ignored while the first pop-up runs: the
    // panel stays at +300 and leaves on the first toast's schedule.
    QMToastView::Show("second", true, 4);
    EXPECT_EQ(QMToastView::Instance(), view);
    EXPECT_EQ(Text(), "second");
    EXPECT_FLOAT_EQ(Y(), 300);
    EXPECT_FLOAT_EQ(Alpha(), 1);

    Step(1.35); // 2.35 s after the first: gone on the first toast's time
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(Y(), 330);
    EXPECT_FALSE(Toast().running);
    EXPECT_EQ(Text(), "second");
}

TEST_F(QMToastViewTest, FlipMirrorsTheFirstMeasuredHeightWhereverThePanelIs) {
    QMToastView::Show("first", false, 2);
    Step(2.4); // the panel rests 30 above its height now
    ASSERT_FLOAT_EQ(Y(), 330);

    // The mirror is taken from the resting height of 300, not from the 330 where the panel was
    // left. The pop-up thus runs from -300 - 30 = -330 through -300 to -300 + 30 = -270.
    QMToastView::Show("成功复制客服QQ,欢迎联系～", true, 2);
    EXPECT_FLOAT_EQ(Y(), -330);
    Step(0.35);
    EXPECT_FLOAT_EQ(Y(), -300);
    Step(2.1);
    EXPECT_FLOAT_EQ(Y(), -270);

    // Without the flip the panel is back at +300, so the mirrored pop-up did not overwrite the
    // measured height.
    QMToastView::Show("back up", false, 2);
    Step(0.35);
    EXPECT_FLOAT_EQ(Y(), 300);
}

TEST_F(QMToastViewTest, DrawnAboveTheCanvasWithoutCatchingTaps) {
    QMToastView::Show("hello", false, 2);
    Step(0.35);
    auto* canvas = Toast().Owner().Get<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->EffectiveSortingOrder(), 110);

    const auto corners = Toast().toast->Transform().WorldCorners();
    // Corners 0 and 2 lie diagonally opposite each other, so their mean is the middle of the
    // panel.
    const engine::Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    // Checks the toast's own object and everything below it, since a single child that takes rays
    // would swallow taps meant for the game. Hits on other objects are allowed.
    for (const auto& hit : engine::GraphicRaycaster::RaycastAll(rt().GetScene(), centre))
        EXPECT_FALSE(hit.object.Get() == &Toast().Owner() || hit.object->IsChildOf(&Toast().Owner()))
            << hit.object->Path();
}

TEST_F(QMToastViewTest, WithoutACanvasNothingShows) {
    // Takes away the canvas from SetUp, so Show must return without leaving a toast object
    // anywhere in the scene.
    rt().GetScene().DestroyAll();
    QMToastView::Show("hello", false, 2);
    EXPECT_EQ(QMToastView::Instance(), nullptr);
    EXPECT_EQ(rt().GetScene().FindByName("QMToastView", true), nullptr);
}

} // namespace
