/*
 * Converts points between world, screen and viewport space for a camera that never rotates. Each
 * conversion first takes a fresh View from the current screen and camera position, so nothing is
 * cached and a resize or move counts at once. The viewport result is the screen result divided by
 * the screen size.
 */
#include "engine/ui/Camera.h"

#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {

struct View {
    Vec3 position;
    float width, height; // screen pixels
    float pixelsPerUnit; // screen pixels per world unit
};

View ViewOf(const Camera& cam) {
    const Screen& s = ScreenOf(cam);
    View v{};
    v.position = cam.OwnerPtr() ? cam.Owner().Transform().Position() : Vec3{};
    v.width = static_cast<float>(s.width);
    v.height = static_cast<float>(s.height);
    float viewHeight = 2 * cam.orthographicSize;
    // Defaults give 1334 / (2 * 6.67) = 100 pixels per unit. The fallback of 1 keeps
    // ScreenToWorldPoint from dividing by zero.
    v.pixelsPerUnit = viewHeight > 0 && v.height > 0 ? v.height / viewHeight : 1;
    return v;
}

} // namespace

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    View v = ViewOf(*this);
    return {v.width / 2 + (world.x - v.position.x) * v.pixelsPerUnit,
            v.height / 2 + (world.y - v.position.y) * v.pixelsPerUnit, v.position.z - world.z};
}

// Exact inverse of WorldToScreenPoint: screen.z is a distance in front of the camera, so z = 0
// lands on the camera's own plane.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    View v = ViewOf(*this);
    return {v.position.x + (screen.x - v.width / 2) / v.pixelsPerUnit,
            v.position.y + (screen.y - v.height / 2) / v.pixelsPerUnit, v.position.z - screen.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    View v = ViewOf(*this);
    Vec3 s = WorldToScreenPoint(world);
    return {v.width > 0 ? s.x / v.width : 0, v.height > 0 ? s.y / v.height : 0, s.z};
}

} // namespace engine
