#pragma once
// What the tutorial's highlight masks (RectGuidance, CircleGuidance) share: aiming the hole at a target
// image in the local units of the scene's "Canvas", and shrinking the hole towards the target a little
// every frame.
//
// The mask writes its values into the cover's material (its MaterialPropertyBag): "_Center" (the hole's
// centre, then 0, 0) and the sizes of its variant. A size is written only when the smoothed value moved,
// so once the hole has reached the target nothing is written any more.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <array>
#include <functional>

namespace engine {
class Canvas;
class Image;
class MaterialPropertyBag;
} // namespace engine

namespace YW::Guide {

class GuidanceEventPenetrate;

class GuidanceMask : public engine::Component {
  public:
    engine::Ref<engine::Image> target;
    // Corners, lower left, upper left, upper right, lower right: the target's, then the canvas's.
    std::array<engine::Vec3, 4> corners{};
    // Smoothing time of the shrink, in seconds of scaled game time.
    float shrinkTime = 0.5f;
    engine::Ref<engine::MaterialPropertyBag> material;
    engine::Ref<GuidanceEventPenetrate> eventPenetrate;

    // A point given as the x and y of a world position, taken as a screen point and converted into the
    // local space of the canvas's rect through the camera on the canvas's own object (none: overlay).
    // (0, 0) when the point does not map.
    static engine::Vec2 WorldToCanvasPos(const engine::Canvas& canvas, engine::Vec3 point);

    // Equal within a millionth of the larger magnitude (or a negligible amount near zero).
    static bool Approximately(float a, float b);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    // The first steps of aiming: stores the target, hands it to the cover's click filter, takes the
    // target's world corners and returns the scene's "Canvas" canvas. Null (logged) without a target or
    // such a canvas; the hole is then left as it is.
    engine::Canvas* BeginAim(engine::Image* newTarget, const char* who);
    // The target's centre as a canvas point, also written to "_Center".
    engine::Vec2 AimCenter(const engine::Canvas& canvas);
    // Calls `raise(i, distance)` with the distance from `center` to each canvas corner i, as canvas
    // points.
    void ForCanvasCorners(const engine::Canvas& canvas, engine::Vec2 center,
                          const std::function<void(int, float)>& raise);
    // Smooths `current` towards `goal` and writes `property` when it moved.
    void Shrink(float& current, float goal, float& velocity, const char* property, float dt);
    void Write(const char* property, float value);
};

} // namespace YW::Guide
