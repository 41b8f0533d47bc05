#pragma once
// A circular hole in a full-screen mask image, used to point at one control. Init aims the hole at a
// target image: the mask material's "_Center" becomes the target's centre and "_Slider" (the hole's
// radius, canvas units) starts wide enough to show the whole screen; from the next frame the radius
// shrinks towards half the target's diagonal with a critically damped smoothing of `shrinkTime`
// seconds. The material values live in the MaterialPropertyBag of the mask's own object.
//
// Not the tutorial's highlight masks: those are a separate family with their own rules.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <array>

namespace engine {
class Canvas;
class Image;
class MaterialPropertyBag;
} // namespace engine

namespace QM {

class GuidanceEventPenetrate;

class CircleGuidance : public engine::Component {
    ENGINE_COMPONENT(CircleGuidance)

  public:
    CircleGuidance() = default;
    // A copy keeps the template's fields (target, material, shrink time, filter); the measured corners,
    // radii and velocity are its own.
    CircleGuidance(const CircleGuidance& other)
        : engine::Component(other), target(other.target), center(other.center), material(other.material),
          shrinkTime(other.shrinkTime), eventPenetrate(other.eventPenetrate) {}

    // The mask created last.
    static inline engine::Ref<CircleGuidance> instance;

    engine::Ref<engine::Image> target;
    std::array<engine::Vec3, 4> corners{};
    // Kept from the template, not read.
    engine::Vec4 center{};
    float radius = 0;
    float currentRadius = 0;
    engine::Ref<engine::MaterialPropertyBag> material;
    float shrinkTime = 0.3f;
    engine::Ref<GuidanceEventPenetrate> eventPenetrate;
    float shrinkVelocity = 0;

    // Aims the hole at `image` and hands it to the mask's click filter. Without an image, or without
    // the scene's "Canvas", it only logs why.
    void Init(engine::Image* image);

    // (world.x, world.y) taken as a screen point, in the local space of the canvas's rectangle, seen
    // through a camera on the canvas's own object (none: overlay).
    static engine::Vec2 WorldToCanvasPos(const engine::Canvas& canvas, engine::Vec3 world);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Wake() override;
    void Update(float dt) override;
};

} // namespace QM
