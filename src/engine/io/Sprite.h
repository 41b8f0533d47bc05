#pragma once
// A sprite as the resource manifest describes it: its resource path, pixel size, pivot and pixels per unit.
#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace engine {

struct Sprite {
    std::string path; // resource path, e.g. "cat/cat_01"
    std::string name; // last part of the path
    Vec2 size{};      // pixels
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace engine
