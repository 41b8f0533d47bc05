/*
 * Decides whether a pointer hit counts for the guidance image: inside the target's rectangle it
 * does not, so the hit can reach what lies beneath; elsewhere, or with no target, it does.
 */
#include "sdk/ui/widgets/GuidanceEventPenetrate.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace QM {

bool GuidanceEventPenetrate::IsRaycastLocationValid(engine::Vec2 screenPoint,
                                                    const engine::Camera* eventCamera) const {
    const engine::Image* target = targetImage.Get();
    if (!target) return true;
    return !engine::Canvas::RectangleContainsScreenPoint(target->Owner(), screenPoint, eventCamera);
}

void GuidanceEventPenetrate::RemapReferences(const engine::CloneMap& map) { map.Remap(targetImage); }

} // namespace QM
