#pragma once
// A sprite as the resource manifest describes it (its resource path, pixel size, pivot and pixels per
// unit), or one made at run time over a part of a texture (FromTexture).
#include "engine/core/Math.h"
#include "engine/io/Texture.h"

#include <memory>
#include <string>

namespace engine {

struct Sprite {
    std::string path; // resource path, e.g. "cat/cat_01"; empty for a sprite made from a texture
    std::string name; // last part of the path
    Vec2 size{};      // pixels
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    // The picture of a sprite made from a texture (null for manifest sprites) and the part of it shown,
    // in pixels from the texture's lower-left corner.
    std::shared_ptr<const Texture> texture = nullptr;
    Rect rect{};

    // A sprite over `rect` of `texture` with `pivot` given as a fraction of the rect (0, 0 is its
    // lower-left corner). Null when the texture is missing or not valid, or `rect` is empty or reaches
    // outside it.
    static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const Texture> texture, Rect rect,
                                                     Vec2 pivot, float pixelsPerUnit = 100) {
        if (!texture || !texture->IsValid() || !(rect.width > 0) || !(rect.height > 0) || !(rect.x >= 0) ||
            !(rect.y >= 0) || rect.xMax() > static_cast<float>(texture->width) ||
            rect.yMax() > static_cast<float>(texture->height) || !(pixelsPerUnit > 0))
            return nullptr;
        auto sprite = std::make_shared<Sprite>();
        sprite->size = {rect.width, rect.height};
        sprite->pivot = pivot;
        sprite->pixelsPerUnit = pixelsPerUnit;
        sprite->texture = std::move(texture);
        sprite->rect = rect;
        return sprite;
    }
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace engine
