/*
 * Checks the easing curves as pure functions from progress to value. One test compares chosen
 * points with known results, while others check properties over many samples: exact ends, symmetry
 * between the In, Out and InOut forms, and the absence of jumps. The property tests catch mistakes
 * between the chosen points, and the fixed points catch a curve that is smooth and symmetric but
 * has the wrong shape. Name conversion in both directions is covered as well.
 */
#include "engine/anim/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

// Lets loops walk the enum by index, which relies on its values running from 0 to kEaseCount - 1
// without gaps.
Ease E(int i) { return static_cast<Ease>(i); }

// Compared with EXPECT_EQ and no tolerance: an animation that ends must land on its target value,
// not a rounding error beside it.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < kEaseCount; ++i) {
        SCOPED_TRACE(EaseName(E(i)));
        EXPECT_EQ(EvaluateEase(E(i), 0.0f), 0.0f);
        EXPECT_EQ(EvaluateEase(E(i), 1.0f), 1.0f);
        // Outside 0..1 the progress is clamped.
        EXPECT_EQ(EvaluateEase(E(i), -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(E(i), 1.5f), 1.0f);
    }
}

TEST(EaseTest, ValuesMatchTheStandardFormulas) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked out by hand from the Penner formulas.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::OutCirc, 0.5f, 0.86602540f},
        {Ease::InOutCirc, 0.25f, 0.06698730f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        // OutBounce: one point on each of its four arcs.
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::OutBounce, 0.95f, 0.98453125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 2e-6f);
    }
}

// Families listed as In, Out, InOut.
constexpr Ease kFamilies[][3] = {
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

// Out is In turned by half a turn: InQuad(0.5) = 0.25 gives OutQuad(0.5) = 0.75. InOut is its own
// mirror about (0.5, 0.5): InOutQuad has 0.125 at 0.25 and 0.875 at 0.75.
TEST(EaseTest, OutMirrorsInAndInOutIsPointSymmetric) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(EaseName(f[0]));
        for (int i = 1; i < 100; ++i) {
            float t = i / 100.0f;
            EXPECT_NEAR(EvaluateEase(f[1], t), 1 - EvaluateEase(f[0], 1 - t), 1e-5f) << "t=" << t;
            EXPECT_NEAR(EvaluateEase(f[2], t), 1 - EvaluateEase(f[2], 1 - t), 1e-5f) << "t=" << t;
        }
    }
}

TEST(EaseTest, InOutIsTheInHalfThenTheOutHalf) {
    // Back and Elastic use their own InOut constants (overshoot * 1.525, period 0.45).
    for (const auto& f : kFamilies) {
        // For Back the rule would give -0.0438 at 0.25, while the table above expects -0.0997.
        if (f[0] == Ease::InBack || f[0] == Ease::InElastic) continue;
        SCOPED_TRACE(EaseName(f[0]));
        for (int i = 1; i < 50; ++i) {
            float t = i / 100.0f;
            EXPECT_NEAR(EvaluateEase(f[2], t), EvaluateEase(f[0], 2 * t) / 2, 1e-5f) << "t=" << t;
            EXPECT_NEAR(EvaluateEase(f[2], 1 - t), 0.5f + EvaluateEase(f[1], 1 - 2 * t) / 2, 1e-5f)
                << "t=" << 1 - t;
        }
    }
}

TEST(EaseTest, EveryEaseIsContinuous) {
    // A wrong branch constant shows up as a jump between neighbouring samples.
    for (int i = 0; i < kEaseCount; ++i) {
        SCOPED_TRACE(EaseName(E(i)));
        float prev = EvaluateEase(E(i), 0);
        // Samples lie 0.0005 apart, so the limit of 0.05 allows slopes up to 100 and still catches
        // a misplaced branch.
        for (int k = 1; k <= 2000; ++k) {
            float v = EvaluateEase(E(i), k / 2000.0f);
            ASSERT_LT(std::fabs(v - prev), 0.05f) << "at t=" << k / 2000.0f;
            prev = v;
        }
    }
}

// Parsing is case-sensitive and gives an empty optional for unknown names, so callers must check
// the result.
TEST(EaseTest, NamesRoundTrip) {
    for (int i = 0; i < kEaseCount; ++i) EXPECT_EQ(ParseEase(EaseName(E(i))), E(i));
    EXPECT_EQ(std::string(EaseName(Ease::InOutCubic)), "InOutCubic");
    EXPECT_FALSE(ParseEase("inoutcubic").has_value());
    EXPECT_FALSE(ParseEase("").has_value());
}

} // namespace
