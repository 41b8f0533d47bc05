/*
 * Decides whether a screen point is visible on an object by testing it against each enabled mask
 * on the object and its ancestors. The first mask that excludes the point ends the walk, so nested
 * masks act as an intersection. Hit testing itself is left to Canvas, which handles rotated and
 * scaled rects.
 */
#include "engine/ui/Mask.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask2D.h"

namespace engine {

namespace {

bool HasEnabledMask(const SceneObject& o) {
    for (Mask* m : o.GetAll<Mask>())
        if (m->Enabled()) return true;
    return false;
}

const RectMask2D* EnabledRectMask(const SceneObject& o) {
    for (RectMask2D* m : o.GetAll<RectMask2D>())
        if (m->Enabled()) return m;
    return nullptr;
}

} // namespace

bool Mask::IsPointVisible(const SceneObject& object, Vec2 screenPoint, const Camera* eventCamera) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        // The object's own mask counts too, not just those above it. A rect seen edge-on contains
        // no point and so hides everything under it.
        if (HasEnabledMask(*o) && !Canvas::RectangleContainsScreenPoint(*o, screenPoint, eventCamera))
            return false;
        if (const RectMask2D* rm = EnabledRectMask(*o)) {
            Vec2 local;
            if (!Canvas::ScreenPointToLocalPoint(*o, screenPoint, eventCamera, local)) return false;
            Rect r = o->Transform().LocalRect();
            // Padding moves the edges inward: x left, y bottom, z right, w top. A 100 x 50 rect at
            // (0, 0) with padding (10, 5, 20, 5) clips to 70 x 40 at (10, 5); negative values
            // widen the area.
            Rect clip{r.x + rm->padding.x, r.y + rm->padding.y, r.width - rm->padding.x - rm->padding.z,
                      r.height - rm->padding.y - rm->padding.w};
            if (!clip.Contains(local)) return false;
        }
    }
    return true;
}

} // namespace engine
