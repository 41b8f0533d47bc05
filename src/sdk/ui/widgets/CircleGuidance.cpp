/*
 * Aims a circular hole at a target image and closes it over time. Init measures the target in
 * canvas space, writes the centre and a wide starting radius to the material values, and hands the
 * target to the click filter. Update then moves currentRadius towards radius and writes only the
 * slider, so a target that moves later needs another Init.
 */
#include "sdk/ui/widgets/CircleGuidance.h"

#include "engine/anim/SmoothDamp.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialPropertyBag.h"
#include "sdk/ui/widgets/GuidanceEventPenetrate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace QM {

namespace {

constexpr const char* kCenter = "_Center";
constexpr const char* kSlider = "_Slider";

// The tolerance grows with the values, about 0.001 at 1000, and has a fixed floor so that
// comparisons near zero still succeed.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8);
}

} // namespace

void CircleGuidance::RemapReferences(const engine::CloneMap& map) {
    map.Remap(target);
    map.Remap(material);
    map.Remap(eventPenetrate);
}

void CircleGuidance::Wake() { instance.Reset(this); }

engine::Vec2 CircleGuidance::WorldToCanvasPos(const engine::Canvas& canvas, engine::Vec3 world) {
    engine::Vec2 local{};
    engine::Canvas::ScreenPointToLocalPoint(canvas.Owner(), world.xy(), canvas.Owner().Get<engine::Camera>(),
                                            local);
    return local;
}

void CircleGuidance::Init(engine::Image* image) {
    target.Reset(image);
    // Runs before the early returns, so a null image also clears the filter's target.
    if (auto* filter = Owner().Get<GuidanceEventPenetrate>()) filter->SetTargetImage(image);
    if (!image) {
        engine::Log::Warning("CircleGuidance: no target to aim at");
        return;
    }
    engine::SceneObject* canvasObject = GetScene().FindByName("Canvas");
    const engine::Canvas* canvas = canvasObject ? canvasObject->Get<engine::Canvas>() : nullptr;
    if (!canvas) {
        engine::Log::Warning("CircleGuidance: the scene has no \"Canvas\" to measure in");
        return;
    }

    corners = image->Owner().Transform().WorldCorners();
    const engine::Vec2 bottomLeft = WorldToCanvasPos(*canvas, corners[0]);
    const engine::Vec2 topRight = WorldToCanvasPos(*canvas, corners[2]);
    // Corners 0 and 2 are opposite, so half their distance gives a circle that reaches the
    // target's corners: 300 by 400 canvas units give 250.
    radius = (topRight - bottomLeft).Length() / 2;

    // The bottom edge gives the middle x and the left edge the middle y.
    const float x = corners[0].x + (corners[3].x - corners[0].x) / 2;
    const float y = corners[0].y + (corners[1].y - corners[0].y) / 2;
    const engine::Vec2 middle = WorldToCanvasPos(*canvas, {x, y, 0});
    material = Owner().GetOrAdd<engine::MaterialPropertyBag>();
    material->SetVector(kCenter, {middle.x, middle.y, 0, 0});

    // The hole opens wide enough to uncover the whole canvas, then closes on the target.
    corners = canvas->Owner().Transform().WorldCorners();
    for (const engine::Vec3& corner : corners) {
        const engine::Vec3 onCanvas(WorldToCanvasPos(*canvas, corner));
        // The maximum includes the present radius, so a repeated Init never starts narrower than
        // the hole already was.
        currentRadius = std::max(currentRadius, (onCanvas - corner).Length());
    }
    material->SetFloat(kSlider, currentRadius);
}

void CircleGuidance::Update(float dt) {
    engine::MaterialPropertyBag* bag = material.Get();
    // Nothing moves until a material is set, nor in a frame without elapsed time.
    if (!bag || dt <= 0) return;
    const float next = engine::SmoothDamp(currentRadius, radius, shrinkVelocity, shrinkTime, dt);
    // Once a step is too small to matter, the material is no longer written.
    if (Approximately(next, currentRadius)) return;
    currentRadius = next;
    bag->SetFloat(kSlider, next);
}

} // namespace QM
