/*
 * Turns linear progress into eased progress with one closed formula per curve, and converts curves
 * to and from their names. EvaluateEase settles both endpoints before its switch, so the formulas
 * only see t strictly between 0 and 1. Most curves come as In, Out and InOut: Out is In turned
 * around, and InOut joins both at half size, meeting at 0.5.
 */
#include "engine/anim/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// The InOut form uses a larger constant, about 2.595, because each half is drawn at half height.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2 * kPi / 3;         // period 0.3
constexpr float kElasticInOut = 2 * kPi / 4.5f; // period 0.45

float Pow3(float x) { return x * x * x; }
float Pow4(float x) { return x * x * x * x; }

// Four parabolas of equal steepness. n is d squared, so the first arc reaches 1 at t = 1 / d; each
// later arc is centred by its shift and lifted so that it ends at 1 too. For t = 0.5 the second
// arc applies: the shifted t is about -0.045 and the result 0.765625.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Same order as Ease: names and values are matched by position, so a new enumerator needs its name
// at the same place.
constexpr const char* kNames[kEaseCount] = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",   "OutCubic",  "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart", "InSine",       "OutSine",   "InOutSine", "InCirc",
    "OutCirc",   "InOutCirc", "InExpo",     "OutExpo",      "InOutExpo", "InBack",    "OutBack",
    "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce",  "OutBounce", "InOutBounce",
};

} // namespace

float EvaluateEase(Ease ease, float t) {
    // The endpoints are pinned so that a finished tween lands exactly on its end value.
    if (!(t > 0)) return 0;
    // Some formulas miss the ends slightly: InExpo tends to 2^-10, about 0.001, near 0. The
    // negated test above also turns NaN into 0.
    if (t >= 1) return 1;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case Ease::InCubic:
        return Pow3(t);
    case Ease::OutCubic:
        return 1 - Pow3(1 - t);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * Pow3(t) : 1 - Pow3(2 - 2 * t) / 2;
    case Ease::InQuart:
        return Pow4(t);
    case Ease::OutQuart:
        return 1 - Pow4(1 - t);
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * Pow4(t) : 1 - Pow4(2 - 2 * t) / 2;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return (1 - std::cos(kPi * t)) / 2;
    case Ease::InCirc:
        // The root needs t within 0..1, which the endpoint checks guarantee.
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
    case Ease::InExpo:
        return std::exp2(10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
    case Ease::InBack:
        return (kBack + 1) * Pow3(t) - kBack * t * t;
    case Ease::OutBack:
        // Leaves the 0..1 range: it peaks near 1.1 at about t = 0.58, then settles to 1. Callers
        // must accept values beyond the end.
        return 1 + (kBack + 1) * Pow3(t - 1) + kBack * (t - 1) * (t - 1);
    case Ease::InOutBack:
        return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                        : ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (2 * t - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic:
        // The phase offset puts the sine at -1 when t reaches 1, so the swing ends on a crest of
        // exactly 1.
        return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * kElastic);
    case Ease::OutElastic:
        return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * kElastic) + 1;
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2
                        : std::exp2(10 - 20 * t) * std::sin((20 * t - 11.125f) * kElasticInOut) / 2 + 1;
    case Ease::InBounce:
        return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half rescales t to a full bounce: t = 0.25 uses OutBounce(0.5) and gives (1 -
        // 0.765625) / 2, about 0.117.
        return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value cast from outside the enumerators, which then acts as Linear.
    return t;
}

const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    // The range check keeps a bad cast from indexing past the table; its fallback name agrees with
    // EvaluateEase.
    return i >= 0 && i < kEaseCount ? kNames[i] : "Linear";
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i)
        if (name == kNames[i]) return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace engine
