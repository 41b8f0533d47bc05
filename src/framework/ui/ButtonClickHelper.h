#pragma once
// Click binding for views that take taps through an EventTriggerListener instead of a UIEvent button.
#include "framework/ui/EventTriggerListener.h"

namespace engine {
class SceneObject;
}

class ButtonClickHelper {
  public:
    // Appends `callBack` to the click chain of `go`'s listener (added when missing); earlier callbacks
    // stay, and binding one twice calls it twice. Plays no sound. Does nothing for a null `go`.
    static void AddClickEvent(engine::SceneObject* go, EventTriggerListener::VoidDelegate callBack);
};
