/*
 * Turns requests such as "tap this object" into pointer and key events for the event system,
 * running one frame after each event so that it is handled before the next is queued. The
 * named-object actions work out a screen point first; tap, press and drag also compare the
 * top-most hit there with the target, and return a failure message before any event is sent.
 */
#include "engine/ui/input/InputDriver.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/input/EventSystem.h"

#include <algorithm>
#include <cstdio>

namespace engine {

Vec2 InputDriver::CenterOnScreen(const SceneObject& object) const {
    // Layouts are brought up to date before the corners are read; otherwise an object changed
    // since the last frame could be measured at its old place.
    rt_.Events().RefreshCanvasLayouts();
    auto corners = object.Transform().WorldCorners();
    Vec3 centre{};
    for (const Vec3& c : corners) centre += c;
    centre = centre / 4.0f;
    const Canvas* canvas = Canvas::Enclosing(object);
    return Canvas::WorldToScreenPoint(canvas ? canvas->EventCamera() : nullptr, centre);
}

TapResult InputDriver::CheckHit(const SceneObject& target, Vec2 screen, const char* what) {
    auto hits = rt_.Events().Raycast(screen);
    const SceneObject* top = hits.empty() ? nullptr : hits.front().object.Get();
    // A descendant counts as a hit because events walk up the parents: a press on a label inside a
    // button still reaches the button.
    if (top && (top == &target || top->IsChildOf(&target))) return {true, {}};
    char at[64];
    std::snprintf(at, sizeof at, "(%.1f, %.1f)", screen.x, screen.y);
    std::string msg = std::string(what) + " '" + target.Path() + "' at " + at + ": the top-most hit is ";
    msg += top ? "'" + top->Path() + "'" : std::string("nothing");
    return {false, msg};
}

TapResult InputDriver::Tap(const SceneObject& target) {
    Vec2 at = CenterOnScreen(target);
    TapResult r = CheckHit(target, at, "tap");
    if (!r) return r;
    // The point is computed once, before the press, so the release lands on the same spot even if
    // handling the press moves the target.
    DownAt(at);
    UpAt(at);
    return r;
}

TapResult InputDriver::Tap(std::string_view path) {
    const SceneObject* target = rt_.GetScene().Find(path);
    if (!target) return {false, "tap: no object at '" + std::string(path) + "'"};
    return Tap(*target);
}

TapResult InputDriver::Down(const SceneObject& target) {
    Vec2 at = CenterOnScreen(target);
    TapResult r = CheckHit(target, at, "press");
    if (r) DownAt(at);
    return r;
}

void InputDriver::Up(const SceneObject& target) { UpAt(CenterOnScreen(target)); }

TapResult InputDriver::Drag(const SceneObject& from, const SceneObject& to, int steps) {
    Vec2 start = CenterOnScreen(from);
    TapResult r = CheckHit(from, start, "drag from");
    if (!r) return r;
    // The end point is fixed before the press too, so an object that shifts during the drag does
    // not change the path. What lies at the end point is not checked.
    Vec2 end = CenterOnScreen(to);
    // Zero or negative steps become one, which keeps the division below valid. With 5 steps from x
    // = 100 to x = 200 the moves go to 120, 140, 160, 180 and 200, so the last move already sits
    // where the release happens.
    steps = std::max(steps, 1);
    DownAt(start);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        MoveAt(start + (end - start) * t);
    }
    UpAt(end);
    return r;
}

void InputDriver::Back() {
    rt_.Events().BackKey();
    rt_.Frame(frameSeconds_);
}

void InputDriver::DownArrow() {
    rt_.Events().DownArrowKey();
    rt_.Frame(frameSeconds_);
}

void InputDriver::DownAt(Vec2 screen, int pointerId) {
    rt_.Events().PointerDown(screen, pointerId);
    rt_.Frame(frameSeconds_);
}

void InputDriver::MoveAt(Vec2 screen, int pointerId) {
    rt_.Events().PointerMove(screen, pointerId);
    rt_.Frame(frameSeconds_);
}

void InputDriver::UpAt(Vec2 screen, int pointerId) {
    rt_.Events().PointerUp(screen, pointerId);
    rt_.Frame(frameSeconds_);
}

} // namespace engine
