// The circular highlight mask: aiming at a target (centre, radius, the opening that closes on it) and
// its click filter, which lets presses through to the target only.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialPropertyBag.h"
#include "engine/ui/input/InputDriver.h"
#include "framework/ui/ButtonClickHelper.h"
#include "sdk/ui/widgets/CircleGuidance.h"
#include "sdk/ui/widgets/GuidanceEventPenetrate.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using QM::CircleGuidance;
using QM::GuidanceEventPenetrate;

class CircleGuidanceTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        engine::Scene& scene = rt().GetScene();
        canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>(); // overlay, 750 x 1334 at scale 1: canvas units are pixels
        target = Button("Target", {100, 200}, {200, 100});
        other = Button("Other", {-200, -300}, {100, 100});

        // Drawn last, so on top of both: the full-screen mask.
        mask = scene.CreateObject("Mask", canvas);
        engine::RectTransform& t = mask->Transform();
        t.SetAnchorMin({0, 0});
        t.SetAnchorMax({1, 1});
        t.SetSizeDelta({0, 0});
        mask->Add<engine::Image>();
        filter = mask->Add<GuidanceEventPenetrate>();
        guide = mask->Add<CircleGuidance>();
        ButtonClickHelper::AddClickEvent(mask, [this](engine::SceneObject*) { ++clicks["Mask"]; });
    }

    engine::SceneObject* Button(const std::string& name, engine::Vec2 at, engine::Vec2 size) {
        engine::SceneObject* go = rt().GetScene().CreateObject(name, canvas);
        go->Transform().SetAnchoredPosition(at);
        go->Transform().SetSizeDelta(size);
        go->Add<engine::Image>();
        ButtonClickHelper::AddClickEvent(go, [this, name](engine::SceneObject*) { ++clicks[name]; });
        return go;
    }

    // A press and release at a screen point; who took it.
    std::string ClickAt(engine::Vec2 screen) {
        clicks.clear();
        engine::InputDriver input(rt());
        input.DownAt(screen);
        input.UpAt(screen);
        std::string who;
        for (const auto& [name, n] : clicks) who += (who.empty() ? "" : ",") + name + "x" + std::to_string(n);
        return who.empty() ? "nothing" : who;
    }

    // Screen points of the overlay canvas: its centre is the screen's centre.
    static engine::Vec2 Screen(engine::Vec2 canvasPoint) {
        return {375 + canvasPoint.x, 667 + canvasPoint.y};
    }

    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* target = nullptr;
    engine::SceneObject* other = nullptr;
    engine::SceneObject* mask = nullptr;
    GuidanceEventPenetrate* filter = nullptr;
    CircleGuidance* guide = nullptr;
    std::map<std::string, int> clicks;
};

TEST_F(CircleGuidanceTest, InitAimsAtTheTargetAndTheHoleClosesOnIt) {
    EXPECT_EQ(CircleGuidance::instance.Get(), guide);
    guide->Init(target->Get<engine::Image>());
    EXPECT_EQ(filter->targetImage.Get(), target->Get<engine::Image>());

    engine::MaterialPropertyBag* bag = guide->material.Get();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag, mask->Get<engine::MaterialPropertyBag>());
    const engine::Vec4 centre = bag->GetVector("_Center");
    EXPECT_NEAR(centre.x, 100, 1e-3);
    EXPECT_NEAR(centre.y, 200, 1e-3);
    EXPECT_EQ(centre.z, 0);
    EXPECT_EQ(centre.w, 0);
    const float halfDiagonal = std::sqrt(200.0f * 200 + 100 * 100) / 2;
    EXPECT_NEAR(guide->radius, halfDiagonal, 1e-3);
    // Opens wide first: each canvas corner against its canvas point, here the half screen diagonal.
    const float wide = std::sqrt(375.0f * 375 + 667 * 667);
    EXPECT_NEAR(guide->currentRadius, wide, 1e-2);
    EXPECT_NEAR(bag->GetFloat("_Slider"), wide, 1e-2);

    Step(0.3);
    const float early = bag->GetFloat("_Slider");
    EXPECT_LT(early, wide);
    EXPECT_GT(early, halfDiagonal);
    Step(2.7);
    EXPECT_NEAR(bag->GetFloat("_Slider"), halfDiagonal, halfDiagonal * 0.01);
    EXPECT_GE(bag->GetFloat("_Slider"), halfDiagonal); // it closes without overshooting
    Step(2);
    const auto writes = bag->writeCount();
    StepFrames(30);
    EXPECT_EQ(bag->writeCount(), writes); // at rest it stops writing
}

TEST_F(CircleGuidanceTest, PressesPassThroughOnlyInsideTheTarget) {
    guide->Init(target->Get<engine::Image>());
    EXPECT_EQ(ClickAt(Screen({100, 200})), "Targetx1");
    EXPECT_EQ(ClickAt(Screen({190, 240})), "Targetx1"); // near its corner
    EXPECT_EQ(ClickAt(Screen({-200, -300})), "Maskx1"); // another control under the mask
    EXPECT_EQ(ClickAt(Screen({250, 200})), "Maskx1");   // beside the target
}

TEST_F(CircleGuidanceTest, WithoutATargetTheMaskTakesEveryPress) {
    EXPECT_EQ(ClickAt(Screen({100, 200})), "Maskx1");
    EXPECT_EQ(ClickAt(Screen({-200, -300})), "Maskx1");
    filter->SetTargetImage(other->Get<engine::Image>());
    EXPECT_EQ(ClickAt(Screen({-200, -300})), "Otherx1");
    EXPECT_EQ(ClickAt(Screen({100, 200})), "Maskx1");
    filter->SetTargetImage(nullptr);
    EXPECT_EQ(ClickAt(Screen({-200, -300})), "Maskx1");
}

} // namespace
