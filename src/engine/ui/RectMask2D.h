#pragma once
// Clips its object's subtree to its rect without a mask graphic. Stored state; see Mask::IsPointVisible.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectMask2D : public Component {
    ENGINE_COMPONENT(RectMask2D)
  public:
    // Insets of the clip rect from the object's rect: x left, y bottom, z right, w top.
    Vec4 padding{};
    Vec2 softness{};
};

} // namespace engine
