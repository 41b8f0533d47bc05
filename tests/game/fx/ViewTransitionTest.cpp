/*
 * Plays the view transition presets and checks the curves they follow, how they stop and restore
 * the object, and how a template selects one. Activation starts a preset, so Make() hands back an
 * object that is still inactive, and Samples() activates it and reads one value at chosen times.
 * The tests share `obj`, which points at the object made last. The later tests interrupt a running
 * preset by hiding, disabling or cloning its object and check that the resting values survive.
 */
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/io/TemplateLoader.h"
#include "game/fx/ViewTransition.h"
#include "game/money/MoneyServerTest.h"
#include "host/HostScene.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace {

using SDKWrapper::ViewTransition;
using Type = ViewTransition::TransitionType;

class ViewTransitionTest : public testing_support::RuntimeFixture {
  protected:
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        RuntimeFixture::TearDown();
    }

    // An inactive object carrying the preset, at world y `y`; activate it to play.
    ViewTransition& Make(Type type, float y = 0) {
        obj = rt().GetScene().CreateObject("View");
        obj->SetActive(false);
        obj->Transform().SetPosition({1, y, 0});
        auto* v = obj->Add<ViewTransition>();
        // The type has to be in place before the object is activated, because the preset starts at
        // that moment.
        v->m_ViewType = type;
        return *v;
    }
    enum class Read { WorldY, Scale, RotationZ };
    float Y() const { return obj->Transform().Position().y; }
    float Value(Read r) const {
        switch (r) {
        case Read::WorldY:
            return Y();
        case Read::Scale:
            return obj->Transform().LocalScale().x;
        case Read::RotationZ:
            return obj->Transform().LocalEulerAngles().z;
        }
        // Reached only by a value outside the three enumerators.
        return 0;
    }

    // Plays the preset and samples `read` at the given seconds after it started.
    std::vector<float> Samples(const std::vector<double>& at, const std::function<float()>& read) {
        std::vector<float> out;
        obj->SetActive(true);
        // The first sample is taken at activation, before time moves, so the result holds one
        // value more than `at`.
        out.push_back(read());
        double t = 0;
        for (double s : at) {
            // The times count from the start and must ascend: {0.3, 1.0} becomes steps of 0.3 and
            // 0.7.
            Step(s - t);
            t = s;
            out.push_back(read());
        }
        return out;
    }

    engine::SceneObject* obj = nullptr;
};

constexpr float kEps = 0.02f;

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    // A size mismatch has to end the function here, as the loop indexes `want` by the size of
    // `got`. The fatal assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], kEps) << "sample " << i;
}

TEST_F(ViewTransitionTest, PresetsFollowTheirTimelines) {
    struct Case {
        const char* name;
        Type type;
        float y;
        std::vector<double> at;
        Read read;
        std::vector<float> want;
    };
    const Read y = Read::WorldY, scale = Read::Scale, rot = Read::RotationZ;
    // The first value of each `want` is the one at activation. The move starts 0.5 below its
    // resting 2.0, and the drop starts 1.2 above and bounces back to 0.8. The rotation reads 180
    // at both 1.5 s and 4.5 s, which fits one turn in 3 s: half a turn, then one and a half.
    const std::vector<Case> cases = {
        {"move", Type::MoveType, 2.0f, {0.3, 1.0}, y, {1.5f, 2.0f, 2.0f}},
        {"drop with a bounce", Type::ReseptMove, 0, {0.2, 0.3, 0.4, 1.0}, y, {1.2f, 0, 0.8f, 0, 0}},
        {"rotate", Type::RotateType, 0, {1.5, 4.5}, rot, {0, 180, 180}},
        {"pup effect",
         Type::PupEffectType,
         0,
         {0.15, 0.35, 0.65, 2.0},
         scale,
         {0, 0.03f, 0.015f, 0.02f, 0.02f}},
        {"pup", Type::PupType, 0, {0.15, 0.3, 1.0}, scale, {0.7f, 1, 1, 1}},
        {"breathe", Type::BreatheType, 0, {1.0, 2.0, 3.0, 4.0}, scale, {0.9f, 1, 0.9f, 1, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.type, c.y);
        ExpectNear(Samples(c.at, [&] { return Value(c.read); }), c.want);
        rt().GetScene().Destroy(obj);
        StepFrames(1);
    }
}

TEST_F(ViewTransitionTest, BubbleBobsWithFreshDrawsEachCycle) {
    auto random = std::make_shared<money_test::ScriptedRandom>();
    // Cycle 1: h 0.2, t 2.0, 50 (d -1: up). Cycle 2: h 0.1, t 1.8, 51 (d +1: down).
    random->floats = {0.2f, 2.0f, 0.1f, 1.8f};
    // 50 and 51 sit on either side of the split between rising and sinking, so the pair pins the
    // boundary as well as both directions.
    random->ints = {50, 51};
    engine::Random::SetSource(random);
    Make(Type::Bubble, 1.0f);
    // Up 0.2 over 2, back over 2; then down 0.1 over 1.8 (a frame later at most), back over 1.8.
    ExpectNear(Samples({1.0, 2.0, 4.0, 4.9, 5.8, 7.7}, [&] { return Y(); }),
               {1.0f, 1.1f, 1.2f, 1.0f, 0.95f, 0.9f, 1.0f});
    // Three integer draws, not two: the second cycle ends at about 4 + 1.8 + 1.8 = 7.6 s, so at
    // the last sample, 7.7 s, a third has already drawn its direction.
    EXPECT_EQ(random->asked, (std::vector<std::pair<int, int>>{{0, 100}, {0, 100}, {0, 100}}));
}

TEST_F(ViewTransitionTest, AValueOutsideTheEnumerationPlaysNothing) {
    ViewTransition& v = Make(static_cast<Type>(9), 2.0f);
    obj->SetActive(true);
    Step(0.5);
    EXPECT_EQ(v.RunningTweens(), 0u);
    EXPECT_FALSE(engine::tween::IsTweening(obj));
    // A move would have put the object at 1.5 on activation, so an untouched 2.0 shows that
    // nothing was applied.
    EXPECT_FLOAT_EQ(Y(), 2.0f);
}

TEST_F(ViewTransitionTest, ReEnablingKeepsTweensBoundedAndRestoresTheRestingValues) {
    for (Type type : {Type::RotateType, Type::BreatheType, Type::Bubble, Type::MoveType, Type::ReseptMove}) {
        SCOPED_TRACE(static_cast<int>(type));
        ViewTransition& v = Make(type, 2.0f);
        // Rotation and scale are set away from 0 and 1 so that a reset to plain defaults, instead
        // of to the object's own values, fails the test.
        obj->Transform().SetLocalEulerAngles({0, 0, 15});
        obj->Transform().SetLocalScale({1.5f, 1.5f, 1});
        const engine::Vec3 pos = obj->Transform().LocalPosition();
        const std::size_t before = rt().Tweens().ActiveCount();
        for (int i = 0; i < 10; ++i) {
            obj->SetActive(true);
            // The steps grow from 0.1 to 0.55 s, so the object is hidden at ten different phases
            // of the preset.
            Step(0.1 + 0.05 * i);
            // At most one, not exactly one: the short presets can finish within the longer steps,
            // while the looping ones are still running.
            EXPECT_LE(v.RunningTweens(), 1u);
            obj->SetActive(false);
            // Hidden: nothing runs, the object rests where it was first shown.
            EXPECT_EQ(v.RunningTweens(), 0u);
            // Compared exactly, without a tolerance, so that not even a small drift can build up
            // over the ten rounds.
            EXPECT_EQ(obj->Transform().LocalPosition(), pos);
            EXPECT_EQ(obj->Transform().LocalScale(), engine::Vec3(1.5f, 1.5f, 1));
            EXPECT_EQ(obj->Transform().LocalEulerAngles(), engine::Vec3(0, 0, 15));
        }
        StepFrames(2);
        // One tween left behind per round would show here as `before` + 10.
        EXPECT_EQ(rt().Tweens().ActiveCount(), before);
        rt().GetScene().Destroy(obj);
        StepFrames(1);
    }
}

TEST_F(ViewTransitionTest, SwitchingTheComponentOnReplaysFromTheRestingValues) {
    ViewTransition& v = Make(Type::MoveType, 2.0f);
    obj->SetActive(true);
    Step(0.1);
    v.SetEnabled(false);
    // Disabled in the middle of the move, the view must jump to its resting 2.0 and not stay where
    // the move had brought it.
    EXPECT_FLOAT_EQ(Y(), 2.0f);
    v.SetEnabled(true);
    // The replay starts from 2.0 - 0.5 = 1.5 again. Had the interrupted position been taken as the
    // resting one, the start would lie lower.
    EXPECT_NEAR(Y(), 1.5f, 1e-4f);
    Step(0.5);
    EXPECT_NEAR(Y(), 2.0f, 1e-4f);
}

// A copy of a playing view (a list row cloned from a shown one) plays on its own: its enabling stops
// nothing of the original, and it rests where it was when it was first shown.
TEST_F(ViewTransitionTest, ACopyOfAPlayingViewLeavesTheOriginalPlaying) {
    ViewTransition& original = Make(Type::RotateType);
    obj->SetActive(true);
    Step(0.75);
    ASSERT_EQ(original.RunningTweens(), 1u);

    // Read before cloning, because this angle, reached mid-turn, is what the copy has to treat as
    // its own resting value.
    const float copiedAt = obj->Transform().LocalEulerAngles().z;
    engine::SceneObject* copy = rt().GetScene().Clone(*obj, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->Get<ViewTransition>();
    ASSERT_NE(copied, nullptr);
    StepFrames(1);
    EXPECT_EQ(original.RunningTweens(), 1u);
    EXPECT_EQ(copied->RunningTweens(), 1u);
    const float before = obj->Transform().LocalEulerAngles().z;
    Step(0.3);
    // At one turn in 3 s, 0.3 s adds about 36 degrees, so 20 leaves room for frame timing. The
    // angle starts near 90 and does not wrap.
    EXPECT_GT(obj->Transform().LocalEulerAngles().z, before + 20) << "the original turns on";

    copy->SetActive(false);
    EXPECT_EQ(copied->RunningTweens(), 0u);
    EXPECT_EQ(original.RunningTweens(), 1u);
    // The copy returns to the angle it was cloned at, not to the 0 the original started from.
    EXPECT_NEAR(copy->Transform().LocalEulerAngles().z, copiedAt, 1e-3f);
}

TEST_F(ViewTransitionTest, TemplatesNameThePresetOrGiveItsNumber) {
    // The loader finds the component by its type name, so the host's components are registered
    // before the first Build.
    host::RegisterHostComponents();
    // A name maps to its enumerator's number and a number is taken as it is, even 9, which names
    // no preset.
    const std::pair<nlohmann::json, int> cases[] = {{"RotateType", 3}, {"PupEffectType", 6}, {5, 5}, {9, 9}};
    for (const auto& [value, want] : cases) {
        SCOPED_TRACE(value.dump());
        nlohmann::json doc = {
            {"name", "View"},
            {"components", {{{"type", "SDKWrapper::ViewTransition"}, {"m_ViewType", value}}}}};
        engine::TemplateLoader loader(rt().GetScene(), rt().GetResources(), rt().GetResources().Registry(),
                                      "View");
        engine::SceneObject* built = loader.Build(doc);
        ASSERT_NE(built, nullptr);
        ViewTransition* v = built->Get<ViewTransition>();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(static_cast<int>(v->m_ViewType), want);
        rt().GetScene().Destroy(built);
    }
}

} // namespace
