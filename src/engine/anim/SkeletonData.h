#pragma once
// What a skeletal animation asset offers here: its name and its animations with their lengths in seconds
// (from the resource manifest). Shared, read-only, between the components that use it.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct SkeletonData {
    std::string name;
    std::map<std::string, float, std::less<>> animations;

    bool HasAnimation(std::string_view animation) const {
        return animations.find(animation) != animations.end();
    }
    // Length in seconds; -1 when there is no such animation.
    float Duration(std::string_view animation) const {
        auto it = animations.find(animation);
        return it == animations.end() ? -1.0f : it->second;
    }
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

} // namespace engine
