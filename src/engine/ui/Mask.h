#pragma once
// Clips its object's subtree to its rect (showMaskGraphic: whether the mask's own graphic shows). Nothing
// is drawn; the event system asks IsPointVisible so that presses outside a mask do not reach what it hides.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class SceneObject;

class Mask : public Component {
    ENGINE_COMPONENT(Mask)
  public:
    bool showMaskGraphic = true;

    // True when `screenPoint` lies inside the rect of every enabled Mask or RectMask2D on `object` and
    // its ancestors (true when there is none).
    static bool IsPointVisible(const SceneObject& object, Vec2 screenPoint, const Camera* eventCamera);
};

} // namespace engine
