/*
 * Init sizes a circular hole around the target and opens it up to the canvas corners, then each
 * Update eases it closed through the shared mask steps.
 */
#include "framework/guide/CircleGuidance.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/MaterialPropertyBag.h"

#include <algorithm>

namespace YW::Guide {

void CircleGuidance::Wake() { instance.Reset(this); }

void CircleGuidance::Init(engine::Image* newTarget) {
    const engine::Canvas* canvas = BeginAim(newTarget, "CircleGuidance");
    if (!canvas) return;
    // Must precede ForCanvasCorners, which overwrites corners with the canvas's own.
    const engine::Vec2 lowerLeft = WorldToCanvasPos(*canvas, corners[0]);
    const engine::Vec2 upperRight = WorldToCanvasPos(*canvas, corners[2]);
    radius = (upperRight - lowerLeft).Length() / 2;

    const engine::Vec2 center = AimCenter(*canvas);
    ForCanvasCorners(*canvas, center,
                     [&](int, float distance) { currentRadius = std::max(currentRadius, distance); });
    // A radius of 50 with a farthest corner at 1100 starts at 1100.
    Write("_Slider", currentRadius);
}

void CircleGuidance::Update(float dt) {
    if (!material) return;
    Shrink(currentRadius, radius, shrinkVelocity, "_Slider", dt);
}

} // namespace YW::Guide
