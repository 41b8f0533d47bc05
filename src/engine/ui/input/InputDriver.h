#pragma once
// Drives pointer input the way a player would, for tests and the host's input scripts: find where an
// object is on the screen, check that a press there would really reach it, queue the events and run the
// frames that deliver them (one frame after each event).
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace engine {

class Runtime;
class SceneObject;

struct TapResult {
    bool ok = false;
    // Why it failed ("... hit 'Canvas/Blocker'", "... hit nothing", "no object at ...").
    std::string message;
    explicit operator bool() const { return ok; }
};

class InputDriver {
  public:
    explicit InputDriver(Runtime& rt, float frameSeconds = 1.0f / 60.0f)
        : rt_(rt), frameSeconds_(frameSeconds) {}

    // Centre of the object's rect (mean of its world corners) in screen pixels, through its canvas.
    Vec2 CenterOnScreen(const SceneObject& object) const;

    // Down and up at the object's centre, each delivered in a frame of its own. Fails without sending
    // anything when the top-most hit there is neither the target nor one of its descendants.
    TapResult Tap(const SceneObject& target);
    // The same for the object at a slash path from the scene roots.
    TapResult Tap(std::string_view path);
    // Pointer down at the centre (checked like Tap), then a frame.
    TapResult Down(const SceneObject& target);
    // Pointer up at the centre, then a frame (a release is not checked: it goes wherever it lands).
    void Up(const SceneObject& target);
    // Down on `from` (checked like Tap), `steps` moves in equal steps to `to`'s centre, up there; a frame
    // after each event.
    TapResult Drag(const SceneObject& from, const SceneObject& to, int steps = 5);
    // Back key, then a frame.
    void Back();
    // Down-arrow key, then a frame.
    void DownArrow();

    // Raw events at screen points, each followed by a frame.
    void DownAt(Vec2 screen, int pointerId = 0);
    void MoveAt(Vec2 screen, int pointerId = 0);
    void UpAt(Vec2 screen, int pointerId = 0);

  private:
    TapResult CheckHit(const SceneObject& target, Vec2 screen, const char* what);

    Runtime& rt_;
    float frameSeconds_;
};

} // namespace engine
