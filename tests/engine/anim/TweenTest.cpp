/*
 * Runs tweens and sequences on a real Runtime for simulated seconds and compares the driven
 * properties with values worked out by hand. A tween is made by a factory, configured through
 * chained calls and then stepped by the runtime's frames, so nothing but the time passed to Run
 * moves it. The first part covers single tweens: start values, loops, callbacks, time scales,
 * killing and destroyed targets. The second part puts tweens on a sequence's timeline, where the
 * sequence decides when its children play, rewind and finish.
 */
#include "engine/anim/Tween.h"
#include "engine/anim/Sequence.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The smallest concrete Graphic, there to give the colour tweens something to write to.
class TestGraphic : public Graphic {
    ENGINE_COMPONENT(TestGraphic)
};

// Destroys its object from Update when asked to.
class SelfDestroyer : public Component {
    ENGINE_COMPONENT(SelfDestroyer)
  public:
    std::function<void()> onUpdate;

  protected:
    void Update(float) override {
        // Calling an empty std::function throws, so the hook is tested first; it stays empty until
        // a test sets it.
        if (onUpdate) onUpdate();
    }
};

// 0.05 has no exact binary form, so sums of frames drift slightly. Values in mid-flight are
// therefore compared with a tolerance, while many end values are compared exactly because a
// finished tween lands on its target.
constexpr float kDt = 0.05f;

class TweenTest : public ::testing::Test {
  protected:
    SceneObject* Obj(const char* name, SceneObject* parent = nullptr) {
        return rt.GetScene().CreateObject(name, parent);
    }
    // Takes a length of time to advance, not a point in time. Tests that sample at fixed times
    // pass the difference from the previous sample.
    void Run(double seconds, float dt = kDt) { rt.RunFor(seconds, dt); }
    float X(SceneObject* o) const { return o->Transform().Position().x; }

    // Declared before the runtime, so it is still alive while the runtime shuts down.
    testing_support::LogCapture log;
    Runtime rt;
};

void ExpectVec(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// The parent's offset of 20 and scale of 2 put the child's local y of 1 at world y 22. A tween
// that wrote local values by mistake would miss both checks below.
TEST_F(TweenTest, MoveYIsMeasuredInWorldSpaceAndUsesOutQuadByDefault) {
    // "Lower the object by 0.5 (world y), then move it up by 0.5 over 0.3."
    SceneObject* parent = Obj("parent");
    parent->Transform().SetLocalPosition({10, 20, 0});
    parent->Transform().SetLocalScale({2, 2, 2});
    SceneObject* child = Obj("child", parent);
    child->Transform().SetLocalPosition({1, 1, 0});
    Vec3 world = child->Transform().Position();
    ASSERT_NEAR(world.y, 22, 1e-4f);

    child->Transform().SetPosition(world - Vec3{0, 0.5f, 0});
    // SetRelative turns 0.5 into an offset from the start. Without it the child would head for
    // world y 0.5.
    tween::MoveY(child, 0.5f, 0.3f)->SetRelative();
    Run(0.15);
    // Half-way in time, OutQuad is at 0.75 of the way.
    EXPECT_NEAR(child->Transform().Position().y, 21.5f + 0.5f * 0.75f, 1e-3f);
    EXPECT_NEAR(child->Transform().LocalPosition().y, (21.5f + 0.375f - 20) / 2, 1e-3f);
    // Brings the total to 0.35 s, past the 0.3 s duration, so this also shows that the object
    // stays at the end value.
    Run(0.2);
    ExpectVec(child->Transform().Position(), world);
}

// The expected vectors list all three components, so a factory that touches an axis it should
// leave alone fails too. MoveX, for example, must keep y at 54 and z at 6.
TEST_F(TweenTest, EachFactoryDrivesItsOwnPropertyOnly) {
    // A child of a moved, scaled parent, so world and local values differ.
    SceneObject* parent = Obj("parent");
    parent->Transform().SetLocalPosition({100, 50, 0});
    parent->Transform().SetLocalScale({2, 2, 2});
    struct Case {
        const char* name;
        std::function<Tween*(SceneObject*)> make;
        std::function<Vec3(SceneObject*)> read;
        Vec3 mid;
        Vec3 end;
    };
    auto world = [](SceneObject* o) { return o->Transform().Position(); };
    auto local = [](SceneObject* o) { return o->Transform().LocalPosition(); };
    auto anchored = [](SceneObject* o) { return Vec3(o->Transform().AnchoredPosition()); };
    auto scale = [](SceneObject* o) { return o->Transform().LocalScale(); };
    auto euler = [](SceneObject* o) { return o->Transform().LocalEulerAngles(); };
    // Start: local (1, 2, 3), world (102, 54, 6), scale 1, angles 0.
    const Case cases[] = {
        {"Move",
         [](SceneObject* o) {
             return tween::Move(o, {112, 44, 16}, 1);
         },
         world,
         {107, 49, 11},
         {112, 44, 16}},
        {"MoveX", [](SceneObject* o) { return tween::MoveX(o, 112, 1); }, world, {107, 54, 6}, {112, 54, 6}},
        {"MoveY", [](SceneObject* o) { return tween::MoveY(o, 44, 1); }, world, {102, 49, 6}, {102, 44, 6}},
        {"MoveZ", [](SceneObject* o) { return tween::MoveZ(o, 16, 1); }, world, {102, 54, 11}, {102, 54, 16}},
        {"LocalMove",
         [](SceneObject* o) {
             return tween::LocalMove(o, {3, 0, 5}, 1);
         },
         local,
         {2, 1, 4},
         {3, 0, 5}},
        {"LocalMoveX",
         [](SceneObject* o) { return tween::LocalMoveX(o, 3, 1); },
         local,
         {2, 2, 3},
         {3, 2, 3}},
        {"LocalMoveY",
         [](SceneObject* o) { return tween::LocalMoveY(o, 0, 1); },
         local,
         {1, 1, 3},
         {1, 0, 3}},
        {"LocalMoveZ",
         [](SceneObject* o) { return tween::LocalMoveZ(o, 5, 1); },
         local,
         {1, 2, 4},
         {1, 2, 5}},
        {"AnchorPos",
         [](SceneObject* o) {
             return tween::AnchorPos(o, {5, 6}, 1);
         },
         anchored,
         {3, 4, 0},
         {5, 6, 0}},
        {"AnchorPosX",
         [](SceneObject* o) { return tween::AnchorPosX(o, 5, 1); },
         anchored,
         {3, 2, 0},
         {5, 2, 0}},
        {"AnchorPosY",
         [](SceneObject* o) { return tween::AnchorPosY(o, 6, 1); },
         anchored,
         {1, 4, 0},
         {1, 6, 0}},
        {"Scale uniform",
         [](SceneObject* o) { return tween::Scale(o, 3.0f, 1); },
         scale,
         {2, 2, 2},
         {3, 3, 3}},
        {"Scale per axis",
         [](SceneObject* o) {
             return tween::Scale(o, Vec3{3, 1, 0}, 1);
         },
         scale,
         {2, 1, 0.5f},
         {3, 1, 0}},
        {"LocalRotate",
         [](SceneObject* o) {
             return tween::LocalRotate(o, {0, 40, 90}, 1);
         },
         euler,
         {0, 20, 45},
         {0, 40, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Obj(c.name, parent);
        o->Transform().SetLocalPosition({1, 2, 3});
        // Linear makes half the time half the way, which is what the mid column assumes; the
        // default ease would already be at three quarters.
        ASSERT_TRUE(c.make(o)->SetEase(Ease::Linear)->IsActive());
        Run(0.5);
        ExpectVec(c.read(o), c.mid);
        Run(0.5);
        ExpectVec(c.read(o), c.end);
        rt.GetScene().Destroy(o);
    }
}

// The second half starts from what the first one left: alpha fades from 0.5 to 0 and passes 0.25,
// while the group goes from 1 to 0.2 and passes 0.6. Both fades run at once on one object without
// disturbing each other.
TEST_F(TweenTest, ColourAndAlphaTweens) {
    SceneObject* o = Obj("ui");
    auto* g = o->Add<TestGraphic>();
    auto* group = o->Add<CanvasGroup>();
    g->color = Color{1, 0, 0, 1};
    tween::Tint(g, Color{0, 1, 0, 0.5f}, 1)->SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_NEAR(g->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(g->color.g, 0.5f, 1e-3f);
    EXPECT_NEAR(g->color.a, 0.75f, 1e-3f);
    Run(0.5);
    EXPECT_EQ(g->color, (Color{0, 1, 0, 0.5f}));

    tween::Fade(static_cast<Graphic*>(g), 0, 1)->SetEase(Ease::Linear);
    tween::Fade(group, 0.2f, 1)->SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_EQ(g->color.g, 1.0f); // only the alpha moves
    EXPECT_NEAR(g->color.a, 0.25f, 1e-3f);
    EXPECT_NEAR(group->alpha, 0.6f, 1e-3f);
    Run(0.5);
    EXPECT_EQ(g->color.a, 0.0f);
    EXPECT_EQ(group->alpha, 0.2f);
}

// Both objects are moved to 5 during the delay, and that is where the tweens start. At 1.0 s they
// are half-way: a between 5 and the absolute target 10 at 7.5, b between 5 and 5 + 2 at 6.
TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
    SceneObject* a = Obj("a");
    SceneObject* b = Obj("b");
    tween::LocalMoveX(a, 10, 1)->SetEase(Ease::Linear)->SetDelay(0.5f);
    tween::LocalMoveX(b, 2, 1)->SetEase(Ease::Linear)->SetDelay(0.5f)->SetRelative();
    Run(0.2);
    EXPECT_EQ(a->Transform().LocalPosition().x, 0); // untouched during the delay
    a->Transform().SetLocalPosition({5, 0, 0});
    b->Transform().SetLocalPosition({5, 0, 0});
    Run(0.8);
    EXPECT_NEAR(a->Transform().LocalPosition().x, 7.5f, 1e-3f);
    EXPECT_NEAR(b->Transform().LocalPosition().x, 6.0f, 1e-3f);
    Run(0.5);
    EXPECT_EQ(a->Transform().LocalPosition().x, 10);
    EXPECT_EQ(b->Transform().LocalPosition().x, 7);
}

// From swaps the ends: the given value becomes the start and the current value the target. With
// relative set, the start is 3 + 10 = 13, and half-way back to 3 is 8.
TEST_F(TweenTest, FromJumpsToTheGivenValueAndTweensBack) {
    struct Case {
        const char* name;
        bool relative;
        float jumpTo;
    };
    const Case cases[] = {{"absolute", false, 10}, {"relative", true, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Obj(c.name);
        o->Transform().SetLocalPosition({3, 0, 0});
        tween::LocalMoveX(o, 10, 1)->SetEase(Ease::Linear)->From(c.relative);
        // Read before a frame has run, because the jump happens inside the From call itself.
        EXPECT_EQ(o->Transform().LocalPosition().x, c.jumpTo);
        Run(0.5);
        EXPECT_NEAR(o->Transform().LocalPosition().x, (c.jumpTo + 3) / 2, 1e-3f);
        Run(0.5);
        EXPECT_EQ(o->Transform().LocalPosition().x, 3);
    }
}

TEST_F(TweenTest, LoopTypesAtChosenTimes) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
        float at025, at125, at225; // values 0.25 s into the first, second and third second
        float end;
    };
    const Case cases[] = {
        {"restart", 3, LoopType::Restart, Ease::Linear, 2.5f, 2.5f, 2.5f, 10},
        {"yoyo odd count ends at the end", 3, LoopType::Yoyo, Ease::Linear, 2.5f, 7.5f, 2.5f, 10},
        {"yoyo even count ends at the start", 4, LoopType::Yoyo, Ease::Linear, 2.5f, 7.5f, 2.5f, 0},
        {"yoyo plays the ease backwards", 3, LoopType::Yoyo, Ease::OutQuad, 4.375f, 9.375f, 4.375f, 10},
        {"incremental", 3, LoopType::Incremental, Ease::Linear, 2.5f, 12.5f, 22.5f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tween below is stepped by this inner runtime, not by the fixture's. A fresh one per
        // case also lets ActiveCount start from zero.
        Runtime local;
        float value = -1;
        int steps = 0, completes = 0;
        tween::Float(0, 10, 1, [&](float v) { value = v; })
            ->SetEase(c.ease)
            ->SetLoops(c.loops, c.type)
            ->OnStepComplete([&] { ++steps; })
            ->OnComplete([&] { ++completes; });
        local.RunFor(0.25, kDt);
        EXPECT_NEAR(value, c.at025, 1e-3f);
        local.RunFor(1.0, kDt);
        EXPECT_NEAR(value, c.at125, 1e-3f);
        local.RunFor(1.0, kDt);
        EXPECT_NEAR(value, c.at225, 1e-3f);
        // Two loop ends have passed by 2.25 s, and neither of them counts as completion of the
        // whole tween.
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completes, 0);
        // Runs to the end of the last loop: 0.75 s more for three loops, 1.75 s for four.
        local.RunFor(c.loops - 2.25, kDt);
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
        local.RunFor(1.0, kDt);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(local.Tweens().ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, DelayAppliesOnceBeforeTheFirstLoop) {
    float value = -1;
    tween::Float(0, 1, 1, [&](float v) { value = v; })->SetEase(Ease::Linear)->SetDelay(0.5f)->SetLoops(2);
    Run(0.4);
    // The setter is not called during the delay, not even with the start value.
    EXPECT_EQ(value, -1);
    Run(0.6); // 1.0: half-way through the first loop
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    Run(1.0); // 2.0: half-way through the second loop, no second delay
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    Run(0.5);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

// Follows one tween through delay, play, pause and end while counting its callbacks. Pausing stops
// updates but keeps the tween alive, and a normal end fires OnKill as well as OnComplete.
TEST_F(TweenTest, CallbacksFireOnlyWhileTheTargetChanges) {
    // Binary-exact frame times: delay 0.5 ends after the second frame, play takes four frames.
    int starts = 0, updates = 0, completes = 0, kills = 0;
    SceneObject* o = Obj("o");
    TweenHandle h = tween::LocalMoveX(o, 1, 1)
                        ->SetDelay(0.5f)
                        ->OnStart([&] { ++starts; })
                        ->OnUpdate([&] { ++updates; })
                        ->OnComplete([&] { ++completes; })
                        ->OnKill([&] { ++kills; });
    Run(0.5, 0.25f);
    EXPECT_EQ(starts + updates, 0);
    Run(0.5, 0.25f);
    EXPECT_EQ(starts, 1);
    // The first write comes in the frame after the delay, so the third and fourth frames give two
    // updates.
    EXPECT_EQ(updates, 2);
    h.Pause();
    Run(1.0, 0.25f);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    h.Play();
    // Four frames pass but just two are needed: the pause used up no play time, and a finished
    // tween gets no further updates.
    Run(1.0, 0.25f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.IsActive());
    // The handle notices that its tween is gone and returns null, so it can be kept after the end.
    EXPECT_EQ(h.Get(), nullptr);
    h.Kill(true); // harmless on a finished tween
    h.Complete();
    EXPECT_EQ(completes, 1);
}

// One turn in 3 s is 120 degrees per second. After 4.5 s that makes 540, which is 180 into the
// second turn. The tolerance of 0.1 is far below the 2 degrees of a single frame, so a frame lost
// at the loop seam would show.
TEST_F(TweenTest, EndlessFullTurnIsHalfWayThroughTheSecondTurnAfterFourAndAHalfSeconds) {
    SceneObject* o = Obj("spinner");
    TweenHandle h = tween::LocalRotate(o, {0, 0, 360}, 3.0f, RotateMode::FastBeyond360)
                        ->SetEase(Ease::Linear)
                        ->SetLoops(-1);
    rt.RunFor(4.5, 1.0f / 60);
    EXPECT_NEAR(o->Transform().LocalEulerAngles().z, 180, 0.1f);
    rt.RunFor(30, 1.0f / 60);
    EXPECT_TRUE(h.IsActive());
}

// Fast takes the short way round: 350 to 10 travels +20 and passes 360, and 0 to 360 does not move
// at all. FastBeyond360 travels the plain difference, so 0 to -450 is at -225 half-way, which is
// the orientation 135.
TEST_F(TweenTest, RotateModes) {
    struct Case {
        const char* name;
        float from, to;
        RotateMode mode;
        float mid; // compared as an orientation (modulo 360)
        float end; // compared as a number
    };
    const Case cases[] = {
        {"fast crosses 360 upwards", 350, 10, RotateMode::Fast, 0, 10},
        {"fast crosses 360 downwards", 10, 350, RotateMode::Fast, 0, 350},
        {"fast with a whole turn does not turn", 0, 360, RotateMode::Fast, 0, 360},
        {"fast short way", 0, 90, RotateMode::Fast, 45, 90},
        {"beyond 360: whole turn", 0, 360, RotateMode::FastBeyond360, 180, 360},
        {"beyond 360: backwards turn and a quarter", 0, -450, RotateMode::FastBeyond360, 135, -450},
    };
    // Folds an angle into one turn. Results just under 360 are moved to just below 0, so that
    // 359.995 counts as close to an expected 0.
    auto orientation = [](float a) {
        float m = std::fmod(a, 360.0f);
        if (m < 0) m += 360;
        return m > 359.99f ? m - 360 : m;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = Obj(c.name);
        o->Transform().SetLocalEulerAngles({0, 0, c.from});
        tween::LocalRotate(o, {0, 0, c.to}, 1, c.mode)->SetEase(Ease::Linear);
        Run(0.5);
        EXPECT_NEAR(orientation(o->Transform().LocalEulerAngles().z), c.mid, 0.05f);
        Run(0.5);
        // The end is the number that was asked for, not an equivalent angle: going from 350 to 10
        // ends at 10, not 370.
        EXPECT_EQ(o->Transform().LocalEulerAngles().z, c.end);
    }
}

// Progress is real time times the tween's own scale, and also times the runtime's scale unless
// SetUpdate(true) opts out. The four cases give 0.5 * 0.5, 0.5, 0.5 * 0.5 * 2 and 0.5 * 2.
TEST_F(TweenTest, TimeScaleAndUnscaledUpdate) {
    struct Case {
        bool unscaled;
        float ownScale;
        float expected; // progress after 0.5 s of real time at runtime time scale 0.5
    };
    const Case cases[] = {{false, 1, 0.25f}, {true, 1, 0.5f}, {false, 2, 0.5f}, {true, 2, 1.0f}};
    rt.SetTimeScale(0.5f);
    std::vector<float> values(std::size(cases), -1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        tween::Float(0, 1, 1, [&values, i](float v) { values[i] = v; })
            ->SetEase(Ease::Linear)
            ->SetUpdate(cases[i].unscaled)
            ->SetTimeScale(cases[i].ownScale);
    Run(0.5);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(values[i], cases[i].expected, 1e-3f) << "case " << i;
}

// Kill(false) leaves the object at 5 and skips OnComplete; Kill(true) first jumps to 10 and
// reports completion. OnKill fires once either way.
TEST_F(TweenTest, KillStopsWhereTheTweenIsOrCompletesIt) {
    struct Case {
        bool complete;
        float x;
        int completes;
    };
    for (const Case c : {Case{false, 5, 0}, Case{true, 10, 1}}) {
        SCOPED_TRACE(c.complete ? "complete" : "stop");
        SceneObject* o = Obj("o");
        int completes = 0, kills = 0;
        TweenHandle h =
            tween::LocalMoveX(o, 10, 1)->SetEase(Ease::Linear)->OnComplete([&] { ++completes; })->OnKill([&] {
                ++kills;
            });
        Run(0.5);
        h.Kill(c.complete);
        EXPECT_NEAR(o->Transform().LocalPosition().x, c.x, 1e-3f);
        EXPECT_FALSE(h.IsActive());
        // Another second with no change shows that the killed tween really stopped instead of
        // being paused.
        Run(1.0);
        EXPECT_NEAR(o->Transform().LocalPosition().x, c.x, 1e-3f);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, 1);
    }
}

// Tweens are matched by the exact target they were made with. The fade belongs to the graphic
// component, so killing by its object leaves it running, and Kill reports 2 rather than 3.
TEST_F(TweenTest, KillByTargetTouchesOnlyThatTarget) {
    SceneObject* a = Obj("a");
    SceneObject* b = Obj("b");
    auto* g = a->Add<TestGraphic>();
    int completes = 0;
    tween::LocalMoveX(a, 10, 1)->OnComplete([&] { ++completes; });
    tween::Scale(a, 2.0f, 1)->OnComplete([&] { ++completes; });
    tween::Fade(static_cast<Graphic*>(g), 0, 1); // targets the component, not the object
    tween::LocalMoveX(b, 10, 1);
    Run(0.5);
    EXPECT_TRUE(tween::IsTweening(a));
    EXPECT_EQ(tween::Kill(a, true), 2);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(a->Transform().LocalPosition().x, 10);
    EXPECT_EQ(a->Transform().LocalScale(), Vec3::One() * 2);
    EXPECT_FALSE(tween::IsTweening(a));
    EXPECT_TRUE(tween::IsTweening(g));
    EXPECT_TRUE(tween::IsTweening(b));
    EXPECT_EQ(tween::Kill(a), 0);
}

// Covers a tween on the object itself and a Float linked to one of its components. After
// destruction neither may call anything, OnKill included, since callbacks may refer to the dead
// object.
TEST_F(TweenTest, DestroyedTargetNeverCallsBack) {
    SceneObject* o = Obj("o");
    auto* comp = o->Add<SelfDestroyer>();
    int calls = 0, setterCalls = 0;
    TweenHandle move =
        tween::LocalMoveX(o, 10, 1)->OnUpdate([&] { ++calls; })->OnComplete([&] { ++calls; })->OnKill([&] {
            ++calls;
        });
    TweenHandle linked =
        tween::Float(comp, 0, 1, 1, [&](float) { ++setterCalls; })->OnComplete([&] { ++calls; });
    Run(0.5);
    ASSERT_GT(calls, 0);
    ASSERT_GT(setterCalls, 0);
    calls = setterCalls = 0;
    // The hook destroys the object during the next frame's Update. The counters were zeroed just
    // before, so even one more tween step in that same frame would fail the test.
    comp->onUpdate = [&] { rt.GetScene().Destroy(o); };
    Run(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(setterCalls, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(linked.IsActive());
}

// The target dies between the last write and the completion callbacks. The tween has to check it
// again after OnUpdate, or OnStepComplete and OnComplete would still run.
TEST_F(TweenTest, TargetDestroyedInsideOnUpdateOfTheLastStepSkipsOnComplete) {
    SceneObject* o = Obj("o");
    int completes = 0, kills = 0;
    tween::LocalMoveX(o, 10, 0.5f)
        ->OnUpdate([&] {
            // The exact comparison works because the last step writes the target value itself.
            if (o->Transform().LocalPosition().x == 10) rt.GetScene().Destroy(o);
        })
        ->OnStepComplete([&] { ++completes; })
        ->OnComplete([&] { ++completes; })
        ->OnKill([&] { ++kills; });
    Run(1.0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 0);
}

// At time scale 0 just the unscaled call makes progress and fires between 0.45 and 0.55 s. The
// scaled one keeps its full wait and fires once the scale is back at 1.
TEST_F(TweenTest, DelayedCallFiresOnceAndCanIgnoreTheTimeScale) {
    int scaled = 0, unscaled = 0;
    tween::DelayedCall(0.5f, [&] { ++scaled; });
    tween::DelayedCall(0.5f, [&] { ++unscaled; })->SetUpdate(true);
    rt.SetTimeScale(0);
    Run(0.45);
    EXPECT_EQ(unscaled, 0);
    Run(0.1);
    EXPECT_EQ(unscaled, 1);
    EXPECT_EQ(scaled, 0);
    rt.SetTimeScale(1);
    Run(1.0);
    EXPECT_EQ(scaled, 1);
    EXPECT_EQ(unscaled, 1);
}

// Tweens are stepped by the runtime, not by the object's own updates, so inactivity does not pause
// them.
TEST_F(TweenTest, TweensOnInactiveObjectsKeepRunning) {
    SceneObject* o = Obj("o");
    o->SetActive(false);
    tween::LocalMoveX(o, 10, 0.5f);
    Run(0.5);
    EXPECT_EQ(o->Transform().LocalPosition().x, 10);
}

// Both tweens write x in every frame, and the one stepped last decides what is visible. The first
// keeps counting underneath: at 0.8 s, when the second has finished, x jumps from -10 to 8.
TEST_F(TweenTest, OfTwoTweensOnOnePropertyTheLaterOneWins) {
    SceneObject* o = Obj("o");
    tween::LocalMoveX(o, 10, 1)->SetEase(Ease::Linear);
    Run(0.2);
    // Created later, stepped later: starts from where the first one put the object this frame (2.5).
    tween::LocalMoveX(o, -10, 0.5f)->SetEase(Ease::Linear);
    Run(0.25);
    EXPECT_NEAR(o->Transform().LocalPosition().x, 2.5f - 12.5f * 0.5f, 1e-3f);
    Run(0.25);
    EXPECT_NEAR(o->Transform().LocalPosition().x, -10, 1e-3f);
    Run(0.1); // only the first one is left
    EXPECT_NEAR(o->Transform().LocalPosition().x, 8, 1e-3f);
}

TEST_F(TweenTest, CallbacksMayKillCompleteOrChainTweens) {
    SceneObject* o = Obj("o");
    int completes = 0, kills = 0;
    // Declared ahead of the assignment so that OnUpdate can capture it by reference. The handle is
    // filled before a frame runs the callback.
    TweenHandle first;
    first = tween::LocalMoveX(o, 10, 1)
                ->SetEase(Ease::Linear)
                ->OnUpdate([&] {
                    // Kills the tween from inside its own update. That completes it at 10, where
                    // the condition is still true, yet the counts below stay at one, so completion
                    // must not happen a second time.
                    if (o->Transform().LocalPosition().x > 5) first.Kill(true);
                })
                ->OnComplete([&] {
                    ++completes;
                    // Adds a tween while the runtime is in the middle of stepping tweens; the new
                    // one must still run to its end.
                    tween::LocalMoveY(o, 4, 0.5f)->SetEase(Ease::Linear);
                })
                ->OnKill([&] { ++kills; });
    Run(0.6);
    EXPECT_EQ(o->Transform().LocalPosition().x, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    Run(0.5);
    EXPECT_EQ(o->Transform().LocalPosition().y, 4);
}

// The factories return a usable Tween even for a null or destroyed target, so call chains need no
// null check. Such a tween is never active, calls nothing back even when killed with completion,
// and does not count as active in the runtime.
TEST_F(TweenTest, InvalidTargetsGiveAnInertTween) {
    int calls = 0;
    Tween* t = tween::MoveX(nullptr, 1, 1)->SetEase(Ease::InBack)->SetLoops(-1)->OnComplete([&] { ++calls; });
    EXPECT_FALSE(t->IsActive());
    // The warning names the factory, which helps to find the call with the bad target.
    EXPECT_TRUE(log.Contains("MoveX", LogType::Warning));
    SceneObject* o = Obj("o");
    rt.GetScene().Destroy(o);
    EXPECT_FALSE(tween::Scale(o, 2.0f, 1)->IsActive());
    t->Kill(true);
    Run(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

// ----------------------------------------------------------------------------------------------------------
// Sequences

TEST_F(TweenTest, SequenceWithJoinAndInterval) {
    // The move fills 0-1 s and the joined fade 0-0.5 s, then comes a pause until 1.5 s and the
    // move back until 2.5 s. The second move reads its start when its turn comes: at 2.0 s it is
    // half-way from 10 to 0.
    SceneObject* o = Obj("o");
    auto* g = o->Add<TestGraphic>();
    int completes = 0;
    tween::NewSequence()
        ->Append(tween::LocalMoveX(o, 10, 1)->SetEase(Ease::Linear))
        ->Join(tween::Fade(static_cast<Graphic*>(g), 0, 0.5f)->SetEase(Ease::Linear))
        ->AppendInterval(0.5f)
        ->Append(tween::LocalMoveX(o, 0, 1)->SetEase(Ease::Linear))
        ->OnComplete([&] { ++completes; });
    struct Sample {
        double at;
        float x, alpha;
    };
    const Sample samples[] = {{0.25, 2.5f, 0.5f}, {0.75, 7.5f, 0}, {1.25, 10, 0}, {2.0, 5, 0}, {2.5, 0, 0}};
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        Run(s.at - now);
        now = s.at;
        EXPECT_NEAR(o->Transform().LocalPosition().x, s.x, 1e-3f);
        EXPECT_NEAR(g->color.a, s.alpha, 1e-3f);
        EXPECT_EQ(completes, s.at == 2.5 ? 1 : 0);
    }
    Run(1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

// Prepending shifts what is already on the timeline, Insert uses an absolute time, and Join shares
// the start of the tween added just before it, here C. The length is 0.25 + 0.5 + 1 = 1.75 s, as C
// and D end inside it.
TEST_F(TweenTest, SequencePlacement) {
    // Append A (1 s), Prepend B (0.5 s), PrependInterval 0.25, Insert C (0.2 s) at 0.5, Join D (0.1 s).
    // Timeline: B 0.25-0.75, C 0.5-0.7, D 0.5-0.6, A 0.75-1.75, callback at 1.75.
    float a = -1, b = -1, c = -1, d = -1;
    int called = 0;
    auto make = [](float& out, float dur) {
        return tween::Float(0, 1, dur, [&out](float v) { out = v; })->SetEase(Ease::Linear);
    };
    Sequence* s = tween::NewSequence()
                      ->Append(make(a, 1))
                      ->Prepend(make(b, 0.5f))
                      ->PrependInterval(0.25f)
                      ->Insert(0.5f, make(c, 0.2f))
                      ->Join(make(d, 0.1f))
                      ->AppendCallback([&] { ++called; });
    EXPECT_FLOAT_EQ(s->Duration(), 1.75f);
    // Intervals and callbacks take up places on the timeline but are not counted as children.
    EXPECT_EQ(s->ChildCount(), 4u);
    Run(0.6);
    // B has played 0.35 of its 0.5 s and C 0.1 of its 0.2 s. A is still at -1, because a child
    // writes nothing before its own start.
    EXPECT_NEAR(b, 0.7f, 1e-3f);
    EXPECT_NEAR(c, 0.5f, 1e-3f);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(a, -1);
    Run(0.4);
    EXPECT_NEAR(a, 0.25f, 1e-3f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    Run(0.7);
    EXPECT_EQ(called, 0);
    Run(0.1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(a, 1);
}

// One loop lasts 2 s, so 41.5 s is twenty whole loops and 1.5 s, the same point as the third
// sample. Start values or timing that drifted from loop to loop would show there.
TEST_F(TweenTest, EndlessBreathingScaleSequence) {
    // "Set the local scale to 0.9; scale to 1 over 1.0; then to 0.9 over 1.0; then start over, forever."
    SceneObject* o = Obj("o");
    o->Transform().SetLocalScale(Vec3::One() * 0.9f);
    TweenHandle h = tween::NewSequence()
                        ->Append(tween::Scale(o, 1.0f, 1.0f))
                        ->Append(tween::Scale(o, 0.9f, 1.0f))
                        ->SetLoops(-1);
    struct Sample {
        double at;
        float scale;
    };
    // OutQuad children: half-way in time is three quarters of the way.
    const Sample samples[] = {{0.5, 0.975f}, {1.0, 1.0f},   {1.5, 0.925f},
                              {2.0, 0.9f},   {2.5, 0.975f}, {41.5, 0.925f}};
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        rt.RunFor(s.at - now, 1.0f / 60);
        now = s.at;
        ExpectVec(o->Transform().LocalScale(), Vec3::One() * s.scale, 2e-3f);
    }
    EXPECT_TRUE(h.IsActive());
}

// When a loop begins, all children return to their start values, not just those that play first.
// Otherwise the fade would keep the object invisible during the second loop's move.
TEST_F(TweenTest, SequenceRestartRewindsChildrenThatHaveNotReplayedYet) {
    SceneObject* o = Obj("o");
    auto* g = o->Add<TestGraphic>();
    int loopCallbacks = 0, startCallbacks = 0;
    tween::NewSequence()
        ->PrependCallback([&] { ++startCallbacks; })
        ->Append(tween::LocalMoveX(o, 10, 1)->SetEase(Ease::Linear))
        ->Append(tween::Fade(static_cast<Graphic*>(g), 0, 1)->SetEase(Ease::Linear))
        ->AppendCallback([&] { ++loopCallbacks; })
        ->SetLoops(3);
    Run(1.9);
    EXPECT_NEAR(g->color.a, 0.1f, 1e-3f);
    Run(0.6); // 2.5: second loop, the fade is back at its start value
    EXPECT_NEAR(o->Transform().LocalPosition().x, 5, 1e-3f);
    EXPECT_EQ(g->color.a, 1);
    EXPECT_EQ(loopCallbacks, 1);
    // Ends at 6.0 s, the end of the third 2 s loop. The callbacks at both ends of the timeline
    // have fired once per loop.
    Run(3.5);
    EXPECT_EQ(loopCallbacks, 3);
    EXPECT_EQ(startCallbacks, 3);
    EXPECT_EQ(o->Transform().LocalPosition().x, 10);
    EXPECT_EQ(g->color.a, 0);
}

// After 2 s the position runs back from 2 to 0, so 2.75 s in real time is 1.25 on the timeline and
// the second value reads 0.25. The callback at 1.5 is crossed in both directions, hence two marks.
TEST_F(TweenTest, SequenceYoyoPlaysTheTimelineBackwards) {
    float first = -1, second = -1;
    int completes = 0, marks = 0;
    tween::NewSequence()
        ->Append(tween::Float(0, 10, 1, [&](float v) { first = v; })->SetEase(Ease::Linear))
        ->Append(tween::Float(0, 1, 1, [&](float v) { second = v; })->SetEase(Ease::Linear))
        ->InsertCallback(1.5f, [&] { ++marks; })
        ->SetLoops(2, LoopType::Yoyo)
        ->OnComplete([&] { ++completes; });
    struct Sample {
        double at;
        float first, second;
        int marks;
    };
    const Sample samples[] = {
        {0.5, 5, -1, 0}, {1.75, 10, 0.75f, 1}, {2.75, 10, 0.25f, 2}, {3.5, 5, 0, 2}, {4.0, 0, 0, 2}};
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        Run(s.at - now);
        now = s.at;
        EXPECT_NEAR(first, s.first, 1e-3f);
        // At 0.5 s the second value is still -1. At 3.5 s it is 0, since the way back returned it
        // to its start value.
        EXPECT_NEAR(second, s.second, 1e-3f);
        EXPECT_EQ(marks, s.marks);
    }
    EXPECT_EQ(completes, 1);
}

// A restart of the outer sequence must reach the tweens inside the inner one. At 1.25 s the inner
// interval is running again, yet the value has to be back at 0 and not left at 1 from the first
// loop.
TEST_F(TweenTest, NestedSequenceRestartsWithItsParent) {
    float value = -1;
    int inner = 0;
    Sequence* child =
        tween::NewSequence()
            ->AppendInterval(0.5f)
            ->Append(tween::Float(0, 1, 0.5f, [&](float v) { value = v; })->SetEase(Ease::Linear))
            ->AppendCallback([&] { ++inner; });
    tween::NewSequence()->Append(child)->SetLoops(2);
    Run(0.75);
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    Run(0.5); // 1.25: second loop, still in the inner interval: back at the start value
    EXPECT_EQ(value, 0);
    EXPECT_EQ(inner, 1);
    Run(1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(inner, 2);
}

// A child whose target is destroyed drops out without ending the sequence. Killing the sequence
// with completion then still takes the surviving child to its end.
TEST_F(TweenTest, SequenceKillAndDeadChildTargets) {
    SceneObject* a = Obj("a");
    SceneObject* b = Obj("b");
    int calls = 0;
    // The handle is taken before the tween goes into the sequence and keeps following it there, so
    // the test can see this child die on its own.
    TweenHandle child = tween::LocalMoveX(a, 10, 1)->OnUpdate([&] { ++calls; });
    TweenHandle seq =
        tween::NewSequence()->Append(child.Get())->Join(tween::LocalMoveX(b, 10, 1)->SetEase(Ease::Linear));
    Run(0.25);
    rt.GetScene().Destroy(a);
    calls = 0;
    Run(0.25);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(seq.IsActive());
    EXPECT_NEAR(b->Transform().LocalPosition().x, 5, 1e-3f); // the other child goes on

    seq.Kill(true);
    EXPECT_EQ(b->Transform().LocalPosition().x, 10);
    EXPECT_FALSE(seq.IsActive());
    Run(0.1);
    // A short run comes first, giving the runtime a frame to clear out what was killed.
    EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

// A sequence accepts just tweens that have not started and have no owner. A refusal logs a warning
// and leaves the timeline unchanged, so the count and the duration reflect the one accepted child.
TEST_F(TweenTest, SequenceRefusesTweensItCannotDrive) {
    SceneObject* o = Obj("o");
    Tween* running = tween::LocalMoveX(o, 1, 1);
    Run(0.1);
    Tween* fresh = tween::LocalMoveY(o, 1, 1);
    Sequence* s = tween::NewSequence()->Append(running)->Append(fresh);
    EXPECT_TRUE(log.Contains("already started", LogType::Warning));
    EXPECT_EQ(s->ChildCount(), 1u);
    tween::NewSequence()->Append(fresh);
    EXPECT_TRUE(log.Contains("belongs to a sequence", LogType::Warning));
    // Adding a sequence to itself would make its timeline contain itself; the call is ignored.
    s->Append(s);
    EXPECT_EQ(s->ChildCount(), 1u);
    // After this frame the sequence is running and its layout is fixed, so a later Append is
    // refused even for a new tween and the duration stays at 1.
    Run(0.1);
    s->Append(tween::LocalMoveZ(o, 1, 1));
    EXPECT_TRUE(log.Contains("sequence that already started", LogType::Warning));
    EXPECT_FLOAT_EQ(s->Duration(), 1);
}

} // namespace
