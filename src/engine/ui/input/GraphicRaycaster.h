#pragma once
// Finds the UI graphics under a screen point.
//
// A graphic catches a ray when it is live (enabled, object active in the tree), has raycastTarget on,
// lies under a canvas, its rect contains the point (seen through the canvas's event camera), no
// enclosing canvas group blocks raycasts, the point is inside every enclosing Mask / RectMask2D, and every
// raycast filter on its object and its ancestors lets the point through. Filters are consulted up to the
// graphic's canvas, and past it while that canvas is a nested one that does not override sorting. The
// alpha of a graphic does not matter.
#include "engine/core/Math.h"
#include "engine/ui/input/Events.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class Scene;

class GraphicRaycaster {
  public:
    // Every graphic of the scene that catches a ray at `screen`, top-most first: higher effective sorting
    // order of the graphic's canvas first, then later in tree order (drawn later) first.
    static std::vector<RaycastResult> RaycastAll(const Scene& scene, Vec2 screen);
    // Whether `graphic` catches a ray at `screen`, regardless of what lies above it.
    static bool Catches(const Graphic& graphic, Vec2 screen);
};

} // namespace engine
