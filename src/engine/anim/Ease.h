#pragma once
// Easing functions: map the linear progress of a tween (0..1) to the eased progress. The standard Penner
// set; every function returns exactly 0 at t = 0 and exactly 1 at t = 1, and inputs outside 0..1 are
// clamped. Back overshoots by 1.70158; Elastic uses period 0.3 (0.45 for InOut) and amplitude 1.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InCirc,
    OutCirc,
    InOutCirc,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Number of values of Ease (they are numbered 0 .. kEaseCount - 1).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float EvaluateEase(Ease ease, float t);

// The enumerator's name ("InOutCubic"); ParseEase accepts the same names (case-sensitive), as templates
// write them.
const char* EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

} // namespace engine
