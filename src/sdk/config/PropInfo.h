#pragma once
// A prop prize of the lucky wheel: the business id of its award cell and the picture shown for it.
#include "engine/io/Sprite.h"

#include <string>

namespace QM {

struct PropInfo {
    std::string Id;
    engine::SpritePtr propSprite; // null when the asset names none or the sprite is unknown
};

} // namespace QM
