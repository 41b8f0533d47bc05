#pragma once
// A curve of keyframes (time, value, in/out tangents) evaluated with cubic Hermite interpolation between
// neighbouring keys and clamped to the first/last value outside the key range. An infinite tangent on
// either side of a segment makes that segment a step (holds the left key's value). Templates carry curves
// as JSON arrays of {"time", "value", "inTangent", "outTangent"}.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys with equal times keep their order).
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line through two keys.
    static AnimationCurve Linear(float timeStart = 0, float valueStart = 0, float timeEnd = 1,
                                 float valueEnd = 1);
    // Smooth start and stop: two keys with flat tangents.
    static AnimationCurve EaseInOut(float timeStart = 0, float valueStart = 0, float timeEnd = 1,
                                    float valueEnd = 1);

    // Reads an array of key objects. "time" and "value" are required numbers; a missing or null tangent is
    // 0. On failure returns nothing and, when `error` is given, a description of the first problem.
    static std::optional<AnimationCurve> FromJson(const nlohmann::json& j, std::string* error = nullptr);
    nlohmann::json ToJson() const;

    // Value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return keys_; }
    std::size_t Length() const { return keys_.size(); }
    // Inserts a key at its place by time; returns its index.
    std::size_t AddKey(Keyframe key);
    void Clear() { keys_.clear(); }

    bool operator==(const AnimationCurve&) const = default;

  private:
    std::vector<Keyframe> keys_;
};

} // namespace engine
