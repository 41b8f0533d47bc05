// The tutorial's highlight masks: the cover's press filter, the hole's start and shrink onto its target
// (and that a hole at rest stops writing its material), re-aiming, and the step-by-step tour, driven
// through the real event system with the repository's "RectGuidance_Panel" cover.
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/guide/CircleGuidance.h"
#include "framework/guide/GuidanceEventPenetrate.h"
#include "framework/guide/GuideEventTriggerListener.h"
#include "framework/guide/GuideManagers.h"
#include "framework/guide/RectGuidance.h"

#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialPropertyBag.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/input/InputDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
using YW::Guide::CircleGuidance;
using YW::Guide::EventTriggerListener;
using YW::Guide::GuideManagers;
using YW::Guide::RectGuidance;

namespace {

// A 750 x 1334 screen and its canvas "Canvas" (one canvas unit per pixel, origin at the centre), in
// overlay or camera mode; 100 x 60 targets that count their clicks; the cover on top of them.
class GuidanceMaskTest : public testing_support::RuntimeFixture,
                         public ::testing::WithParamInterface<engine::RenderMode> {
  protected:
    void SetUp() override {
        RegisterFrameworkComponents();
        rt().GetScreen().SetSize(750, 1334);
        SceneObject* camera = rt().GetScene().CreateObject("Main Camera");
        camera->Transform().SetPosition({0, 0, -10});
        camera->Add<engine::Camera>();
        canvasObject = rt().GetScene().CreateObject("Canvas");
        canvas = canvasObject->Add<engine::Canvas>();
        canvas->renderMode = GetParam();
        canvas->worldCamera = camera->Get<engine::Camera>();
        canvas->ApplyLayout();
    }

    SceneObject* MakeTarget(const std::string& name, Vec2 pos, Vec2 size = {100, 60}) {
        SceneObject* o = rt().GetScene().CreateObject(name, canvasObject);
        o->Transform().SetSizeDelta(size);
        o->Transform().SetAnchoredPosition(pos);
        o->Add<engine::Image>();
        EventTriggerListener::GetListener(o)->onClick +=
            [this](SceneObject* go) { clicks.push_back(go->Name()); };
        return o;
    }

    // A copy of the repository's cover, stretched over the canvas, above everything made so far.
    SceneObject* MakeCover() {
        SceneObject* cover = ResManager::Instance().LoadPrefab(GuideManagers::CoverTemplate);
        if (!cover) return nullptr;
        cover->SetParent(canvasObject, false);
        return cover;
    }

    // What the top-most hit at a screen point is ("" for nothing).
    std::string TopAt(Vec2 screen) {
        auto hits = rt().Events().Raycast(screen);
        return hits.empty() ? "" : hits.front().object->Name();
    }
    Vec2 ScreenOf(const SceneObject& o) { return engine::InputDriver(rt()).CenterOnScreen(o); }

    static engine::MaterialPropertyBag& Material(SceneObject& cover) {
        return *cover.Get<engine::MaterialPropertyBag>();
    }

    SceneObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

INSTANTIATE_TEST_SUITE_P(Modes, GuidanceMaskTest,
                         ::testing::Values(engine::RenderMode::ScreenSpaceOverlay,
                                           engine::RenderMode::ScreenSpaceCamera),
                         [](const auto& info) {
                             return info.param == engine::RenderMode::ScreenSpaceOverlay ? "Overlay"
                                                                                         : "Camera";
                         });

TEST_P(GuidanceMaskTest, PressesPassOnlyInsideTheTargetsRectangle) {
    SceneObject* target = MakeTarget("Target", {200, -300});
    SceneObject* other = MakeTarget("Other", {-200, 300});
    SceneObject* cover = MakeCover();
    ASSERT_NE(cover, nullptr);
    auto* penetrate = cover->Get<YW::Guide::GuidanceEventPenetrate>();
    ASSERT_NE(penetrate, nullptr);
    StepFrames(1);

    // No target yet: the cover takes every press.
    EXPECT_EQ(TopAt(ScreenOf(*target)), cover->Name());
    EXPECT_EQ(TopAt(ScreenOf(*other)), cover->Name());

    cover->Get<RectGuidance>()->Init(target->Get<engine::Image>());
    EXPECT_EQ(penetrate->targetImage.Get(), target->Get<engine::Image>());
    engine::InputDriver input(rt());
    EXPECT_TRUE(input.Tap(*target));
    EXPECT_FALSE(input.Tap(*other));
    // Just inside and just outside the target's right edge.
    const Vec2 centre = ScreenOf(*target);
    const float halfWidthOnScreen = 50 * canvas->ScaleFactor();
    EXPECT_EQ(TopAt({centre.x + halfWidthOnScreen - 2, centre.y}), "Target");
    EXPECT_EQ(TopAt({centre.x + halfWidthOnScreen + 2, centre.y}), cover->Name());
    EXPECT_EQ(clicks, std::vector<std::string>{"Target"});

    // A destroyed target leaves the cover taking every press again.
    rt().GetScene().Destroy(target);
    StepFrames(1);
    EXPECT_EQ(TopAt(centre), cover->Name());
}

TEST_P(GuidanceMaskTest, HoleStartsBeyondTheCanvasCornersAndSettlesOnTheTarget) {
    SceneObject* target = MakeTarget("Target", {200, -300});
    SceneObject* cover = MakeCover();
    ASSERT_NE(cover, nullptr);
    StepFrames(1);
    auto* mask = cover->Get<RectGuidance>();
    mask->Init(target->Get<engine::Image>());

    engine::MaterialPropertyBag& material = Material(*cover);
    const Vec4 c = material.GetVector("_Center");
    EXPECT_NEAR(c.x, 200, 0.05f);
    EXPECT_NEAR(c.y, -300, 0.05f);
    EXPECT_NEAR(mask->targetOffsetX, 50, 0.05f);
    EXPECT_NEAR(mask->targetOffsetY, 30, 0.05f);
    // Canvas corners (+-375, +-667) seen from (200, -300): lower left and upper right raise the x size,
    // upper left and lower right the y size.
    const float startX = std::max(std::hypot(-575.0f, -367.0f), std::hypot(175.0f, 967.0f));
    const float startY = std::max(std::hypot(-575.0f, 967.0f), std::hypot(175.0f, -367.0f));
    EXPECT_NEAR(mask->currentOffsetX, startX, 0.1f);
    EXPECT_NEAR(mask->currentOffsetY, startY, 0.1f);
    EXPECT_FLOAT_EQ(material.GetFloat("_SliderX"), mask->currentOffsetX);
    EXPECT_FLOAT_EQ(material.GetFloat("_SliderY"), mask->currentOffsetY);

    // Shrinking, never below the target.
    Step(0.5);
    EXPECT_LT(mask->currentOffsetX, startX);
    EXPECT_GT(mask->currentOffsetX, 50);
    Step(2.5);
    EXPECT_NEAR(material.GetFloat("_SliderX"), 50, 0.5f);
    EXPECT_NEAR(material.GetFloat("_SliderY"), 30, 0.3f);

    // At rest nothing is written and the cover's graphic is not marked any more.
    Step(5);
    const auto writes = material.writeCount();
    const auto marks = cover->Get<engine::Image>()->dirtyCount();
    Step(2);
    EXPECT_EQ(material.writeCount(), writes);
    EXPECT_EQ(cover->Get<engine::Image>()->dirtyCount(), marks);
    EXPECT_NEAR(mask->currentOffsetX, 50, 0.01f);
}

TEST_P(GuidanceMaskTest, ReAimingContinuesFromThePresentSize) {
    SceneObject* first = MakeTarget("First", {300, -600});
    SceneObject* second = MakeTarget("Second", {0, 0}, {200, 80});
    SceneObject* cover = MakeCover();
    ASSERT_NE(cover, nullptr);
    StepFrames(1);
    auto* mask = cover->Get<RectGuidance>();
    mask->Init(first->Get<engine::Image>());
    StepFrames(3);
    const float x = mask->currentOffsetX;
    const float y = mask->currentOffsetY;
    const float velocityX = mask->shrinkVelocityX;
    ASSERT_LT(velocityX, 0);

    // From the canvas centre every corner is about 765 away, less than the hole still is: it keeps its
    // size and speed and heads for the new target.
    mask->Init(second->Get<engine::Image>());
    EXPECT_FLOAT_EQ(mask->currentOffsetX, x);
    EXPECT_FLOAT_EQ(mask->currentOffsetY, y);
    EXPECT_FLOAT_EQ(mask->shrinkVelocityX, velocityX);
    EXPECT_NEAR(Material(*cover).GetVector("_Center").x, 0, 0.05f);
    EXPECT_NEAR(mask->targetOffsetX, 100, 0.05f);
    Step(3.5);
    EXPECT_NEAR(mask->currentOffsetX, 100, 1);
    EXPECT_NEAR(mask->currentOffsetY, 40, 0.4f);

    // Aimed back at the first target once at rest, the hole opens to the canvas corners again.
    mask->Init(first->Get<engine::Image>());
    EXPECT_NEAR(mask->currentOffsetX, std::max(std::hypot(-675.0f, -67.0f), std::hypot(75.0f, 1267.0f)),
                0.1f);
}

TEST_P(GuidanceMaskTest, RoundHoleShrinksOntoHalfTheDiagonal) {
    SceneObject* target = MakeTarget("Target", {0, 0}, {60, 80});
    SceneObject* cover = MakeCover();
    ASSERT_NE(cover, nullptr);
    auto* round = cover->Add<CircleGuidance>();
    StepFrames(1);
    round->Init(target->Get<engine::Image>());
    EXPECT_NEAR(round->radius, 50, 0.05f);
    EXPECT_NEAR(round->currentRadius, std::hypot(375.0f, 667.0f), 0.1f);
    EXPECT_FLOAT_EQ(Material(*cover).GetFloat("_Slider"), round->currentRadius);
    Step(3);
    EXPECT_NEAR(Material(*cover).GetFloat("_Slider"), 50, 0.5f);
}

TEST_P(GuidanceMaskTest, TourOfThreeStepsEndsAfterTheLastPress) {
    std::vector<SceneObject*> steps = {MakeTarget("A", {-200, 0}), MakeTarget("B", {0, 300}),
                                       MakeTarget("C", {200, -300})};
    SceneObject* tourObject = rt().GetScene().CreateObject("Tour", canvasObject);
    tourObject->Transform().SetAnchorMin({0, 0});
    tourObject->Transform().SetAnchorMax({1, 1});
    tourObject->Transform().SetSizeDelta({0, 0});
    auto* tour = tourObject->Add<GuideManagers>();
    for (SceneObject* s : steps) tour->guideList.push_back({engine::Ref<SceneObject>(s)});
    StepFrames(1);

    SceneObject* cover = tour->maskPrefabs.Get();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->Parent(), tourObject);
    auto* mask = cover->Get<RectGuidance>();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->target.Get(), steps[0]->Get<engine::Image>());
    EXPECT_EQ(tour->currentIndex, 1);

    engine::InputDriver input(rt());
    EXPECT_FALSE(input.Tap(*steps[1])); // not yet: the cover takes it
    ASSERT_TRUE(input.Tap(*steps[0]));
    EXPECT_EQ(mask->target.Get(), steps[1]->Get<engine::Image>());
    EXPECT_FALSE(tour->isFinish);
    ASSERT_TRUE(input.Tap(*steps[1]));
    EXPECT_EQ(mask->target.Get(), steps[2]->Get<engine::Image>());
    EXPECT_TRUE(tour->isFinish);
    EXPECT_TRUE(cover->ActiveSelf());
    ASSERT_TRUE(input.Tap(*steps[2]));
    EXPECT_FALSE(cover->ActiveSelf());

    // Afterwards pressing the steps again changes nothing, and Next stays put past the last step.
    ASSERT_TRUE(input.Tap(*steps[0]));
    ASSERT_TRUE(input.Tap(*steps[2]));
    tour->isFinish = false;
    tour->Next();
    EXPECT_EQ(tour->currentIndex, 3);
    EXPECT_EQ(mask->target.Get(), steps[2]->Get<engine::Image>());
    EXPECT_FALSE(cover->ActiveSelf());
    for (SceneObject* s : steps)
        EXPECT_EQ(EventTriggerListener::GetListener(s)->onClick.Count(), 1u) << s->Name();
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B", "C", "A", "C"}));
}

TEST_P(GuidanceMaskTest, TourTemplateNamesItsStepsInOrder) {
    // The repository's cover beside a tour template of the test's own.
    testing_support::ScratchDir resources{"lc_tour"};
    std::ifstream cover(ResourcesRoot() / "templates" / "RectGuidance_Panel.json");
    resources.Write("templates/RectGuidance_Panel.json",
                    std::string(std::istreambuf_iterator<char>(cover), {}));
    resources.Write("templates/Tours/Two.json", R"({
        "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        "children": [
          { "name": "Second", "rect": { "anchoredPosition": [0, 200], "sizeDelta": [80, 80] },
            "components": [ { "type": "engine::Image" } ] },
          { "name": "First", "rect": { "anchoredPosition": [0, -200], "sizeDelta": [80, 80] },
            "components": [ { "type": "engine::Image" } ] },
          { "name": "Manager", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            "components": [ { "type": "YW::Guide::GuideManagers",
                              "guideList": [ { "ref": "First" }, { "ref": "Second" } ] } ] } ] })");
    rt().GetResources().SetRoot(resources.Path());
    SceneObject* tourObject = ResManager::Instance().LoadPrefab("Tours/Two");
    ASSERT_NE(tourObject, nullptr);
    tourObject->SetParent(canvasObject, false);
    auto* tour = tourObject->GetInChildren<GuideManagers>();
    ASSERT_NE(tour, nullptr);
    ASSERT_EQ(tour->guideList.size(), 2u);
    EXPECT_EQ(tour->guideList[0].go->Name(), "First");
    EXPECT_EQ(tour->guideList[1].go->Name(), "Second");
    StepFrames(1);

    ASSERT_NE(tour->maskPrefabs.Get(), nullptr);
    auto* mask = tour->maskPrefabs->Get<RectGuidance>();
    EXPECT_EQ(mask->target.Get(), tour->guideList[0].go->Get<engine::Image>());
    engine::InputDriver input(rt());
    ASSERT_TRUE(input.Tap(*tour->guideList[0].go));
    EXPECT_EQ(mask->target.Get(), tour->guideList[1].go->Get<engine::Image>());
    ASSERT_TRUE(input.Tap(*tour->guideList[1].go));
    EXPECT_FALSE(tour->maskPrefabs->ActiveSelf());
}

TEST_P(GuidanceMaskTest, EmptyTourShowsNothing) {
    SceneObject* tourObject = rt().GetScene().CreateObject("Tour", canvasObject);
    auto* tour = tourObject->Add<GuideManagers>();
    StepFrames(2);
    tour->Next();
    EXPECT_EQ(tour->maskPrefabs.Get(), nullptr);
    EXPECT_EQ(tourObject->ChildCount(), 0u);
    EXPECT_EQ(tour->currentIndex, 0);
    EXPECT_FALSE(tour->isFinish);
}

} // namespace
