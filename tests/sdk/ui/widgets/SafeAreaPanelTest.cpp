// The safe-area panel: anchors on the safe area, and the native ad's place from the marker that suits
// the screen, with a marker missing and before the reference height is known.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/ui/widgets/SafeAreaPanel.h"

#include <string>
#include <vector>

namespace {

using QM::SafeAreaPanel;

constexpr float kW = 1080, kH = 2340;
constexpr float kNHeight = 200;  // the marker for a screen without a cut-out
constexpr float kYHeight = -260; // with one (a negative height counts by its size)

class SafeAreaPanelTest : public testing_support::RuntimeFixture {
  protected:
    void TearDown() override {
        QM::QMGlobalData::GameHeight = 0;
        RuntimeFixture::TearDown();
    }

    // A panel made on a hidden object so that its markers are set before it wakes, as a template's are.
    SafeAreaPanel* Make(bool withY, bool withN) {
        engine::Scene& scene = rt().GetScene();
        engine::SceneObject* holder = scene.CreateObject("Page");
        holder->SetActive(false);
        engine::SceneObject* go = scene.CreateObject("Panel", holder);
        auto* panel = go->Add<SafeAreaPanel>();
        if (withY) panel->AdNativeTarget_Y = Marker("Y", kYHeight, go);
        if (withN) panel->AdNativeTarget_N = Marker("N", kNHeight, go);
        holder->SetActive(true);
        return panel;
    }

    engine::SceneObject* Marker(const std::string& name, float height, engine::SceneObject* parent) {
        engine::SceneObject* m = rt().GetScene().CreateObject(name, parent);
        m->Transform().SetSizeDelta({300, height});
        return m;
    }

    void Screen(engine::Rect safe) {
        engine::Screen& s = rt().GetScreen();
        s.SetSize(static_cast<int>(kW), static_cast<int>(kH));
        s.safeArea = safe;
    }
};

TEST_F(SafeAreaPanelTest, PicksTheMarkerForTheScreenAndCoversTheSafeArea) {
    struct Case {
        const char* name;
        engine::Rect safe;
        bool withY, withN;
        float gameHeight;
        float topDistance; // 0: left as it was
    };
    const engine::Rect full{0, 0, kW, kH};
    const engine::Rect cut{0, 70, kW, kH - 160}; // a notch above, a bar below
    const std::vector<Case> cases = {
        {"no cut-out: N", full, true, true, 1334, kNHeight * kH / 1334},
        {"cut-out: Y", cut, true, true, 1334, 260 * kH / 1334},
        {"only Y", cut, true, false, 1334, 0},
        {"only N", full, false, true, 1334, 0},
        {"reference height not known yet", cut, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen(c.safe);
        QM::QMGlobalData::GameHeight = c.gameHeight;
        log().Clear();
        SafeAreaPanel* panel = Make(c.withY, c.withN);

        ASSERT_EQ(panel->target.Get(), &panel->Owner());
        EXPECT_NEAR(panel->topDistance, c.topDistance, 1e-2);
        EXPECT_NEAR(panel->maxHeight, c.topDistance > 0 ? kH - c.topDistance : 0, 1e-2);
        EXPECT_EQ(log().Contains("+++++++++++++++"), c.withY && c.withN);
        EXPECT_TRUE(log().Contains("当前区域："));

        const engine::RectTransform& t = panel->Owner().Transform();
        EXPECT_NEAR(t.AnchorMin().x, c.safe.x / kW, 1e-6);
        EXPECT_NEAR(t.AnchorMin().y, c.safe.y / kH, 1e-6);
        EXPECT_NEAR(t.AnchorMax().x, (c.safe.x + c.safe.width) / kW, 1e-6);
        EXPECT_NEAR(t.AnchorMax().y, (c.safe.y + c.safe.height) / kH, 1e-6);
        rt().GetScene().Destroy(&panel->Owner());
    }
}

TEST_F(SafeAreaPanelTest, ComputedOnceWhenCreated) {
    Screen({0, 0, kW, kH});
    QM::QMGlobalData::GameHeight = 1334;
    SafeAreaPanel* panel = Make(true, true);
    const float before = panel->topDistance;
    Screen({0, 100, kW, kH - 100});
    StepFrames(2);
    EXPECT_EQ(panel->topDistance, before);
    EXPECT_NEAR(panel->Owner().Transform().AnchorMin().y, 0, 1e-6);
}

} // namespace
