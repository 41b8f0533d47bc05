/*
 * Checks keyframe curves against values worked out by hand: cubic Hermite interpolation between
 * neighbouring keys, and the nearest key's value outside their range. Curves come from key lists,
 * factories, AddKey or JSON, and each way must leave the keys in time order, because evaluation
 * relies on it. Reading JSON gives an optional and, when asked, an error text that names the bad
 * key or field. The last test hands a curve to a tween and steps a Runtime, so the eased value
 * arrives through the tween's setter.
 */
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Tween.h"
#include "engine/core/Runtime.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

using namespace engine;

namespace {

TEST(AnimationCurveTest, HermiteUsesTheSegmentTangentsScaledByItsLength) {
    // Left key's out tangent and right key's in tangent; the span (2) scales both.
    AnimationCurve c{{2, 10, 99, 4}, {4, 0, -2, 99}};
    // Halfway through the segment the Hermite weights are 0.5 for each value and 0.125 and -0.125
    // for the tangents: 0.5 * 10 + 0.125 * 2 * 4 - 0.125 * 2 * -2 = 6.5. The two 99s face away
    // from the segment and would show up at once if they were used.
    EXPECT_NEAR(c.Evaluate(3), 6.5f, 1e-5f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(4), 0);
}

TEST(AnimationCurveTest, FactoriesAndClamping) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t;
        float expected;
    };
    // Ease in-out follows 3t² - 2t³, so 0.25 gives 0.1875 - 0.03125 = 0.15625. On the wider range,
    // 2.5 lies three quarters of the way from 1 to 3, which gives 17.5.
    const Case cases[] = {
        {"ease in-out quarter", AnimationCurve::EaseInOut(), 0.25f, 0.15625f},
        {"ease in-out middle", AnimationCurve::EaseInOut(), 0.5f, 0.5f},
        {"linear quarter", AnimationCurve::Linear(), 0.25f, 0.25f},
        {"linear on a wider range", AnimationCurve::Linear(1, 10, 3, 20), 2.5f, 17.5f},
        {"before the first key", AnimationCurve::Linear(1, 10, 3, 20), -4, 10},
        {"after the last key", AnimationCurve::Linear(1, 10, 3, 20), 9, 20},
        {"no keys", AnimationCurve{}, 0.5f, 0},
        {"one key", AnimationCurve{{1, 7}}, 0, 7},
        {"keys given out of order", AnimationCurve{{1, 1, 1, 1}, {0, 0, 1, 1}}, 0.25f, 0.25f},
        {"infinite tangent holds the value",
         AnimationCurve{{0, 3, 0, std::numeric_limits<float>::infinity()}, {1, 8}}, 0.9f, 3},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrder) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 2);
    // The returned index is the place after sorting: time 1 goes between the keys at 0 and 2.
    EXPECT_EQ(c.AddKey({1, 5}), 1u);
    EXPECT_EQ(c.AddKey({3, 0}), 3u);
    ASSERT_EQ(c.Length(), 4u);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(c.Evaluate(10), 0);
}

TEST(AnimationCurveTest, FromJsonReadsKeysWithOptionalTangents) {
    auto j = nlohmann::json::parse(R"([
        {"time": 1, "value": 2, "inTangent": null, "outTangent": 0.5},
        {"time": 0, "value": 4}
    ])");
    std::string error;
    auto c = AnimationCurve::FromJson(j, &error);
    ASSERT_TRUE(c.has_value()) << error;
    ASSERT_EQ(c->Length(), 2u);
    // The keys are sorted by time, and a missing tangent and a null one both read as 0.
    EXPECT_EQ(c->Keys()[0], (Keyframe{0, 4, 0, 0}));
    EXPECT_EQ(c->Keys()[1], (Keyframe{1, 2, 0, 0.5f}));
    auto back = AnimationCurve::FromJson(c->ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, *c);
}

TEST(AnimationCurveTest, FromJsonRejectsMalformedInput) {
    struct Case {
        const char* json;
        const char* errorPart;
    };
    const Case cases[] = {
        {R"({"time": 0, "value": 1})", "array"},
        {R"([{"time": 0, "value": 1}, 3])", "key 1"},
        {R"([{"value": 1}])", "\"time\""},
        {R"([{"time": 0, "value": "1"}])", "\"value\""},
        {R"([{"time": 0, "value": 1, "inTangent": true}])", "\"inTangent\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromJson(nlohmann::json::parse(c.json), &error).has_value()) << c.json;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(AnimationCurveTest, CurveAsTheEaseOfATween) {
    testing_support::LogCapture log;
    Runtime rt;
    float value = -1;
    tween::Float(0, 10, 1, [&](float v) { value = v; })->SetEase(AnimationCurve::EaseInOut());
    rt.RunFor(0.25, 0.05f);
    // Five steps of 0.05 s reach a quarter of the tween: 10 * 0.15625 = 1.5625. The tolerance
    // allows for rounding in the summed steps.
    EXPECT_NEAR(value, 1.5625f, 1e-3f);
    // The total of 1.05 s goes past the one-second duration, and the value must end exactly on the
    // target.
    rt.RunFor(0.8, 0.05f);
    EXPECT_FLOAT_EQ(value, 10);
}

} // namespace
