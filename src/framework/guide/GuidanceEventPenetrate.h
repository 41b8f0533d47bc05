#pragma once
// The click filter of the tutorial's dark cover: the cover takes every press except those inside the
// rectangle of `targetImage`, which reach whatever lies beneath. Without a target image (or once it is
// destroyed) the cover takes every press.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/input/Events.h"

namespace engine {
class Image;
}

namespace YW::Guide {

class GuidanceEventPenetrate : public engine::Component, public engine::IRaycastFilter {
    ENGINE_COMPONENT(GuidanceEventPenetrate)
  public:
    engine::Ref<engine::Image> targetImage;

    void SetTargetImage(engine::Image* image) { targetImage.Reset(image); }

    bool IsRaycastLocationValid(engine::Vec2 screenPoint, const engine::Camera* eventCamera) const override;
    void RemapReferences(const engine::CloneMap& map) override;
};

} // namespace YW::Guide
