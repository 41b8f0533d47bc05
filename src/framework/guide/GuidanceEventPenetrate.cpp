/*
 * Filters raycasts on the cover by inverting a rectangle test on the target image's object, so a
 * hit inside that rectangle is reported as not valid for the cover.
 */
#include "framework/guide/GuidanceEventPenetrate.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace YW::Guide {

bool GuidanceEventPenetrate::IsRaycastLocationValid(engine::Vec2 screenPoint,
                                                    const engine::Camera* eventCamera) const {
    const engine::Image* image = targetImage.Get();
    if (!image) return true;
    return !engine::Canvas::RectangleContainsScreenPoint(image->Owner(), screenPoint, eventCamera);
}

// Passes the image reference through the clone map when the cover is copied.
void GuidanceEventPenetrate::RemapReferences(const engine::CloneMap& map) { map.Remap(targetImage); }

} // namespace YW::Guide
