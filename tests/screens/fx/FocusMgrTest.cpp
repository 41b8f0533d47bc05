// Attention halos: one per target name, made lazily from the halo templates, switched by name, remade
// after their target went; the swaying label of the second kind.
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "host/HostScene.h"
#include "screens/fx/DrawImage.h"
#include "screens/fx/FocusMgr.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using testing_support::RuntimeFixture;

// An angle in degrees brought into (-180, 180].
float Signed(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

class FocusMgrTest : public RuntimeFixture {
  protected:
    void SetUp() override {
        host::RegisterHostComponents();
        engine::Scene& scene = rt().GetScene();
        main = scene.CreateObject("Main");
        mgr = main->Add<FocusMgr>();
        task = scene.CreateObject("btnTask", main);
        StepFrames(1);
    }

    // An action that records the halo it is given and whether it was shown at that moment.
    FocusMgr::HaloAction Record() {
        return [this](engine::SceneObject* h) {
            seen.push_back(h);
            shownWhenCalled.push_back(h->ActiveSelf());
        };
    }

    float LabelAngle() const {
        engine::SceneObject* h = mgr->halo.at("btnTask").Get();
        return Signed(h->Transform().LocalEulerAngles().z);
    }

    engine::SceneObject* main = nullptr;
    engine::SceneObject* task = nullptr;
    FocusMgr* mgr = nullptr;
    std::vector<engine::SceneObject*> seen;
    std::vector<bool> shownWhenCalled;
};

TEST_F(FocusMgrTest, ASecondSetFocusOnlySwitchesTheOneHaloOnAndCallsTheActionAgain) {
    mgr->SetFocus(task, {1, 2, 0}, 0, Record());
    ASSERT_EQ(task->ChildCount(), 1u);
    engine::SceneObject* h = task->Child(0);
    EXPECT_EQ(h->Name(), "Fx_RotateLight2");
    EXPECT_TRUE(h->ActiveInHierarchy());
    EXPECT_NEAR(h->Transform().Position().x, 1, 1e-4);
    EXPECT_NEAR(h->Transform().Position().y, 2, 1e-4);
    EXPECT_EQ(h->Transform().LocalScale().x, 1);
    // The light turns by a looping clip.
    ASSERT_NE(h->Get<engine::Animation>(), nullptr);
    EXPECT_TRUE(h->Get<engine::Animation>()->IsPlaying("RotateLight"));
    EXPECT_TRUE(h->Get<engine::Animation>()->DefaultClip()->loop);

    mgr->SetHaloAct("btnTask", false);
    EXPECT_FALSE(h->ActiveSelf());
    // Another object of the same name shares the halo; the call switches it on.
    engine::SceneObject* twin = rt().GetScene().CreateObject("btnTask");
    mgr->SetFocus(twin, {5, 5, 0}, 1, Record());
    EXPECT_EQ(task->ChildCount(), 1u);
    EXPECT_EQ(twin->ChildCount(), 0u);
    EXPECT_EQ(mgr->halo.size(), 1u);
    EXPECT_TRUE(h->ActiveSelf());
    EXPECT_EQ(seen, (std::vector<engine::SceneObject*>{h, h}));
    EXPECT_EQ(shownWhenCalled, (std::vector<bool>{true, true}));
}

TEST_F(FocusMgrTest, SwitchingRunsTheActionFirstAndNamesWithoutAHaloAreIgnored) {
    mgr->SetHaloAct("btnTask", true, Record());
    mgr->DeleHalo("btnTask");
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(mgr->halo.empty());
    EXPECT_EQ(task->ChildCount(), 0u);

    mgr->SetFocus(task, {}, 1);
    mgr->SetHaloAct("btnTask", false, Record());
    mgr->SetHaloAct("btnTask", true, Record());
    // The action saw the halo before its switch.
    EXPECT_EQ(shownWhenCalled, (std::vector<bool>{true, false}));
    EXPECT_TRUE(task->Child(0)->ActiveSelf());
}

TEST_F(FocusMgrTest, AKindWithoutATemplateRecordsNothingAndCallsNothing) {
    for (int kind : {2, -1}) {
        SCOPED_TRACE(kind);
        log().Clear();
        mgr->SetFocus(task, {}, kind, Record());
        EXPECT_TRUE(log().Contains("资源为空:Effect/"));
        EXPECT_TRUE(mgr->halo.empty());
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(task->ChildCount(), 0u);
    }
    EXPECT_EQ(FocusMgr::GetPath(0), "Effect/Fx_RotateLight2");
    EXPECT_EQ(FocusMgr::GetPath(1), "Effect/drawImage");
    EXPECT_EQ(FocusMgr::GetPath(7), "Effect/");
}

TEST_F(FocusMgrTest, AHaloDestroyedWithItsTargetIsRemadeOnTheNextTarget) {
    mgr->SetFocus(task, {}, 0);
    rt().GetScene().Destroy(task);
    StepFrames(1);
    // The entry of the gone halo counts as absent.
    mgr->SetHaloAct("btnTask", true, Record());
    EXPECT_TRUE(seen.empty());

    engine::SceneObject* again = rt().GetScene().CreateObject("btnTask", main);
    mgr->SetFocus(again, {}, 0, Record());
    ASSERT_EQ(again->ChildCount(), 1u);
    EXPECT_EQ(seen, (std::vector<engine::SceneObject*>{again->Child(0)}));
    EXPECT_EQ(mgr->halo.at("btnTask").Get(), again->Child(0));
}

TEST_F(FocusMgrTest, ADeletedHaloIsDestroyedAndMadeAnewByTheNextSetFocus) {
    mgr->SetFocus(task, {}, 0);
    engine::Ref<engine::SceneObject> first(task->Child(0));
    mgr->DeleHalo("btnTask");
    EXPECT_FALSE(first);
    EXPECT_TRUE(mgr->halo.empty());
    mgr->SetFocus(task, {}, 0);
    ASSERT_EQ(task->ChildCount(), 1u);
    EXPECT_TRUE(task->Child(0)->ActiveSelf());
}

TEST_F(FocusMgrTest, TheLabelSwaysPausesWhereItIsAndGoesOnFromThere) {
    // As the main screen switches a labelled halo on.
    mgr->SetFocus(task, {}, 1, [](engine::SceneObject* h) {
        DrawImage* label = h->Get<DrawImage>();
        label->SetText("任务");
        label->ResumeSway();
    });
    engine::SceneObject* h = task->Child(0);
    ASSERT_NE(h->Get<DrawImage>(), nullptr);
    EXPECT_EQ(h->Find("textImage")->Get<engine::Text>()->text, "任务");

    Step(0.25);
    EXPECT_NEAR(LabelAngle(), -2.25f, 0.02f);
    mgr->SetHaloAct("btnTask", false, [](engine::SceneObject* o) { o->Get<DrawImage>()->PauseSway(); });
    Step(1.3);
    EXPECT_NEAR(LabelAngle(), -2.25f, 0.02f);

    mgr->SetFocus(task, {}, 1, [](engine::SceneObject* o) { o->Get<DrawImage>()->ResumeSway(); });
    Step(0.15);
    EXPECT_NEAR(LabelAngle(), -2.88f, 0.02f);
    // At the end of the swing it turns back the same way.
    Step(0.35);
    EXPECT_NEAR(LabelAngle(), -2.25f, 0.02f);
    Step(0.25);
    EXPECT_NEAR(LabelAngle(), 0.0f, 0.02f);
    // The label kept its text while switched off.
    EXPECT_EQ(h->Find("textImage")->Get<engine::Text>()->text, "任务");
}

} // namespace
