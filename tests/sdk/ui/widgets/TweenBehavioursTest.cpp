// The small tween behaviours of the SDK's templates: press scale, the bounce on enabling and the fade in
// and out with the object.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/input/InputDriver.h"
#include "framework/ui/EventTriggerListener.h"
#include "sdk/ui/widgets/BounceTween.h"
#include "sdk/ui/widgets/ButtonScale.h"
#include "sdk/ui/widgets/FadeTween.h"

namespace {

// Puts one behaviour at a time on an object, triggers it by a press or by switching the object on
// and off, and samples scale or alpha while the clock is stepped. Samples taken mid-tween use
// ranges or tolerances, since a frame need not land on an exact value; those taken after the end
// expect the final value. SetUp supplies just the canvas, and each test adds its own components.
class TweenBehavioursTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        canvas = rt().GetScene().CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
    }

    float ScaleX(const engine::SceneObject& o) const { return o.Transform().LocalScale().x; }

    engine::SceneObject* canvas = nullptr;
};

TEST_F(TweenBehavioursTest, ButtonScalePressesAndReleasesNextToExistingHandlers) {
    engine::SceneObject* go = rt().GetScene().CreateObject("Button", canvas);
    go->Add<engine::Image>();
    int downs = 0, ups = 0;
    // The handlers are attached before ButtonScale is added, so the counts at the end show that it
    // joins them instead of replacing them.
    EventTriggerListener* listener = EventTriggerListener::Get(go);
    listener->onDown += [&](engine::SceneObject*) { ++downs; };
    listener->onUp += [&](engine::SceneObject*) { ++ups; };
    auto* press = go->Add<QM::ButtonScale>();
    // A different value per axis, so a scale applied uniformly from one component would fail the
    // checks.
    press->pressScale = {0.7f, 0.6f, 0.5f};
    StepFrames(1);

    engine::InputDriver input(rt());
    ASSERT_TRUE(input.Down(*go));
    // 0.1 s is still on the way down; after 0.25 s in total the press scale must be reached.
    Step(0.1);
    EXPECT_LT(ScaleX(*go), 1);
    EXPECT_GT(ScaleX(*go), 0.7f);
    Step(0.15);
    EXPECT_FLOAT_EQ(ScaleX(*go), 0.7f);
    EXPECT_FLOAT_EQ(go->Transform().LocalScale().y, 0.6f);
    EXPECT_FLOAT_EQ(go->Transform().LocalScale().z, 0.5f);
    input.Up(*go);
    Step(0.25);
    EXPECT_FLOAT_EQ(ScaleX(*go), 1);
    EXPECT_FLOAT_EQ(go->Transform().LocalScale().z, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(TweenBehavioursTest, BounceTweenPopsEveryTimeTheObjectIsEnabled) {
    engine::SceneObject* go = rt().GetScene().CreateObject("Popup", canvas);
    go->Add<QM::BounceTween>();
    // The first round plays from adding the component to an active object, the second from the
    // re-enabling at the end of the loop. The samples fall at 0.2 s (swollen to 1.2), 0.4 s
    // (shrunk to 0.9) and 0.65 s (settled at 1).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Step(0.2);
        EXPECT_NEAR(ScaleX(*go), 1.2f, 0.02f);
        Step(0.2);
        EXPECT_NEAR(ScaleX(*go), 0.9f, 0.02f);
        Step(0.25);
        EXPECT_FLOAT_EQ(ScaleX(*go), 1);
        go->SetActive(false);
        go->SetActive(true);
    }
}

TEST_F(TweenBehavioursTest, FadeTweenStartsClearFadesInAndClearsAtOnceWhenDisabled) {
    engine::SceneObject* go = rt().GetScene().CreateObject("Page", canvas);
    // Hidden while it is put together, so that switching it on starts the fade with the group
    // already in place.
    go->SetActive(false);
    auto* group = go->Add<engine::CanvasGroup>();
    auto* fade = go->Add<QM::FadeTween>();
    go->SetActive(true);
    EXPECT_EQ(fade->canvas.Get(), group);
    // No frame has run since the object was enabled, so the alpha must be cleared during the
    // enabling itself, or the page would flash at full opacity.
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Step(0.15);
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    go->SetActive(false); // mid-fade
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Step(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 0); // the stopped fade does not lift it while away
    go->SetActive(true);
    Step(0.35);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

} // namespace
