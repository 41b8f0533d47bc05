/*
 * Init derives the target's half width and half height and widens the hole to the canvas corners,
 * then each Update shrinks the two axes independently.
 */
#include "framework/guide/RectGuidance.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/MaterialPropertyBag.h"

#include <algorithm>

namespace YW::Guide {

void RectGuidance::Wake() { instance.Reset(this); }

void RectGuidance::Init(engine::Image* newTarget) {
    const engine::Canvas* canvas = BeginAim(newTarget, "RectGuidance");
    if (!canvas) return;
    const engine::Vec2 lowerLeft = WorldToCanvasPos(*canvas, corners[0]);
    const engine::Vec2 upperLeft = WorldToCanvasPos(*canvas, corners[1]);
    const engine::Vec2 lowerRight = WorldToCanvasPos(*canvas, corners[3]);
    targetOffsetX = (lowerRight - lowerLeft).Length() / 2;
    targetOffsetY = (upperLeft - lowerLeft).Length() / 2;

    const engine::Vec2 center = AimCenter(*canvas);
    ForCanvasCorners(*canvas, center, [&](int i, float distance) {
        // Corners 0 and 2 widen X, 1 and 3 widen Y, each by the full diagonal distance: centred on
        // a 1920 by 1080 canvas, both become at least about 1101.
        float& offset = i % 2 == 0 ? currentOffsetX : currentOffsetY;
        offset = std::max(offset, distance);
    });
    Write("_SliderX", currentOffsetX);
    Write("_SliderY", currentOffsetY);
}

void RectGuidance::Update(float dt) {
    // There is no material until Init has aimed successfully.
    if (!material) return;
    Shrink(currentOffsetX, targetOffsetX, shrinkVelocityX, "_SliderX", dt);
    Shrink(currentOffsetY, targetOffsetY, shrinkVelocityY, "_SliderY", dt);
}

} // namespace YW::Guide
