/*
 * Turns a target image into a hole position and size for the cover's material, then animates that
 * size. A variant's Init calls BeginAim, reads the target's size from corners, calls AimCenter and
 * only then ForCanvasCorners, which reuses the same array for the canvas. AimCenter is also what
 * sets the material, so Write does nothing before the first successful aim.
 */
#include "framework/guide/GuidanceMask.h"

#include "framework/guide/GuidanceEventPenetrate.h"

#include "engine/anim/SmoothDamp.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialPropertyBag.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace YW::Guide {

engine::Vec2 GuidanceMask::WorldToCanvasPos(const engine::Canvas& canvas, engine::Vec3 point) {
    engine::Vec2 local{};
    const engine::SceneObject& o = canvas.Owner();
    if (!engine::Canvas::ScreenPointToLocalPoint(o, point.xy(), o.Get<engine::Camera>(), local)) return {};
    return local;
}

bool GuidanceMask::Approximately(float a, float b) {
    // Near zero the relative tolerance vanishes, so this tiny floor lets two zeros pass the strict
    // comparison. At a magnitude of 1000 the tolerance is about 0.001.
    const float negligible = std::numeric_limits<float>::denorm_min() * 8;
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), negligible);
}

engine::Canvas* GuidanceMask::BeginAim(engine::Image* newTarget, const char* who) {
    target.Reset(newTarget);
    eventPenetrate.Reset(Owner().Get<GuidanceEventPenetrate>());
    // Done before the null check, so a null target also clears the filter's old rectangle.
    if (GuidanceEventPenetrate* penetrate = eventPenetrate.Get()) penetrate->targetImage.Reset(newTarget);
    if (!newTarget) {
        engine::Log::Warning(std::string(who) + ".Init: no target image");
        return nullptr;
    }
    engine::SceneObject* canvasObject = GetScene().FindByName("Canvas");
    engine::Canvas* canvas = canvasObject ? canvasObject->Get<engine::Canvas>() : nullptr;
    if (!canvas) {
        engine::Log::Error(std::string(who) + ".Init: no object \"Canvas\" with a canvas");
        return nullptr;
    }
    corners = newTarget->Owner().Transform().WorldCorners();
    return canvas;
}

engine::Vec2 GuidanceMask::AimCenter(const engine::Canvas& canvas) {
    // Takes x from the lower edge and y from the left edge: corners at x 100 and 300 give 200.
    // This is the true centre only while the rectangle is not rotated.
    const engine::Vec3 world{corners[0].x + (corners[3].x - corners[0].x) / 2,
                             corners[0].y + (corners[1].y - corners[0].y) / 2, 0};
    const engine::Vec2 c = WorldToCanvasPos(canvas, world);
    material.Reset(Owner().GetOrAdd<engine::MaterialPropertyBag>());
    material->SetVector("_Center", {c.x, c.y, 0, 0});
    return c;
}

void GuidanceMask::ForCanvasCorners(const engine::Canvas& canvas, engine::Vec2 center,
                                    const std::function<void(int, float)>& raise) {
    corners = canvas.Owner().Transform().WorldCorners();
    for (int i = 0; i < 4; ++i) raise(i, (WorldToCanvasPos(canvas, corners[i]) - center).Length());
}

void GuidanceMask::Shrink(float& current, float goal, float& velocity, const char* property, float dt) {
    const float next = engine::SmoothDamp(current, goal, velocity, shrinkTime, dt);
    // Leaves current as it was, so a negligible step costs no material write.
    if (Approximately(next, current)) return;
    current = next;
    Write(property, next);
}

void GuidanceMask::Write(const char* property, float value) {
    if (engine::MaterialPropertyBag* m = material.Get()) m->SetFloat(property, value);
}

void GuidanceMask::RemapReferences(const engine::CloneMap& map) {
    map.Remap(target);
    map.Remap(material);
    map.Remap(eventPenetrate);
}

} // namespace YW::Guide
