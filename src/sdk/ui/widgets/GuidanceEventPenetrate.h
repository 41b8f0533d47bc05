#pragma once
// The click filter of a highlight mask: the mask image takes every press except those inside the
// target image's rectangle, which pass through to what lies below. Without a target it takes all.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/input/Events.h"

namespace engine {
class Image;
}

namespace QM {

class GuidanceEventPenetrate : public engine::Component, public engine::IRaycastFilter {
    ENGINE_COMPONENT(GuidanceEventPenetrate)

  public:
    GuidanceEventPenetrate() = default;
    GuidanceEventPenetrate(const GuidanceEventPenetrate& other)
        : engine::Component(other), targetImage(other.targetImage) {}

    engine::Ref<engine::Image> targetImage;

    void SetTargetImage(engine::Image* image) { targetImage.Reset(image); }

    // True (the mask takes the press) without a target or outside it; false inside.
    bool IsRaycastLocationValid(engine::Vec2 screenPoint, const engine::Camera* eventCamera) const override;

    void RemapReferences(const engine::CloneMap& map) override;
};

} // namespace QM
