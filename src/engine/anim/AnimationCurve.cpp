/*
 * Keeps keyframes sorted by time and evaluates them as cubic Hermite segments. The constructors
 * and AddKey maintain the order that the binary search in Evaluate depends on, and FromJson ends
 * in the same sorting constructor, so its input may list keys in any order.
 */
#include "engine/anim/AnimationCurve.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

} // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

// The stable sort gives meaning to two inner keys at one time: the curve runs up to the first
// one's value and continues from the second one's, which makes a jump.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

// Both tangents facing the segment equal its slope, which reduces the cubic to a line: from (0, 0)
// to (2, 4) the slope is 2 and Evaluate(1) gives 2. The outer tangents stay 0 because Evaluate
// clamps there. A zero span takes slope 0 to avoid dividing by it.
AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float span = timeEnd - timeStart;
    float slope = span != 0 ? (valueEnd - valueStart) / span : 0;
    return AnimationCurve{{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve{{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}};
}

std::optional<AnimationCurve> AnimationCurve::FromJson(const nlohmann::json& j, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<AnimationCurve> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!j.is_array()) return fail("animation curve: expected an array of keys");
    std::vector<Keyframe> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& k = j[i];
        std::string where = "animation curve key " + std::to_string(i);
        if (!k.is_object()) return fail(where + ": expected an object");
        Keyframe key;
        struct Field {
            const char* name;
            float* out;
            bool required;
        };
        // The pointers lead into this iteration's key, so the table is rebuilt for each element.
        const Field fields[] = {{"time", &key.time, true},
                                {"value", &key.value, true},
                                {"inTangent", &key.inTangent, false},
                                {"outTangent", &key.outTangent, false}};
        for (const Field& f : fields) {
            auto it = k.find(f.name);
            // Null counts as absent: an error for a required field, otherwise the default 0 stays.
            if (it == k.end() || it->is_null()) {
                if (f.required) return fail(where + ": missing \"" + f.name + "\"");
                continue;
            }
            if (!it->is_number()) return fail(where + ": \"" + f.name + "\" is not a number");
            *f.out = it->get<float>();
        }
        keys.push_back(key);
    }
    return AnimationCurve(std::move(keys));
}

nlohmann::json AnimationCurve::ToJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const Keyframe& k : keys_)
        out.push_back(
            {{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
    return out;
}

std::size_t AnimationCurve::AddKey(Keyframe key) {
    // upper_bound places the key after those with the same time: adding time 1 to keys at 0, 1, 1
    // returns index 3.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key, ByTime);
    auto pos = keys_.insert(it, key);
    return static_cast<std::size_t>(pos - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // Written as a negation so that a NaN time also returns the first value instead of reaching
    // the search.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`: the segment is [it - 1, it] and has a positive length.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    // Must come before the blend: at the start of a segment h10 is 0, and 0 times an infinite
    // tangent would be NaN.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float span = b.time - a.time;
    // s is the position within the segment, 0 to 1. Tangents are slopes per unit of time, so they
    // are multiplied by span below to fit that scale. At s = 0.5 the weights are h00 = h01 = 0.5,
    // h10 = 0.125 and h11 = -0.125.
    float s = (time - a.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace engine
