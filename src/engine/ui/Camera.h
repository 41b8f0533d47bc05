#pragma once
// An orthographic camera looking down -z at its object's world position. With the default orthographic
// size (half the reference height in world units: 1334 / 2 / 100) a 750 x 1334 reference screen spans
// 7.5 x 13.34 world units, 100 reference pixels per unit. The view height is always 2 * orthographicSize;
// the width follows the screen's aspect. The camera's rotation is not used. The z of a screen or viewport
// point is the distance in front of the camera.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
  public:
    float orthographicSize = 6.67f;
    int depth = 0;

    // Screen pixels (origin lower-left) <-> world, using the runtime's screen size.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Viewport: (0,0) lower-left, (1,1) upper-right.
    Vec3 WorldToViewportPoint(Vec3 world) const;
};

} // namespace engine
