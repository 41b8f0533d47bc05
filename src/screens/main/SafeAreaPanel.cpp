/*
 * Turns the safe rectangle of the screen into anchors of the component's own object, once, on
 * waking.
 */
#include "screens/main/SafeAreaPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"

namespace Parlor {

void SafeAreaPanel::Wake() {
    target = OwnerPtr();
    ApplySafeArea();
}

void SafeAreaPanel::ApplySafeArea() {
    engine::SceneObject* object = target.Get();
    const engine::Screen& screen = engine::ScreenOf(*this);
    // A screen without a size would make the divisions below meaningless, so the anchors then stay
    // as they were.
    if (!object || screen.width <= 0 || screen.height <= 0) return;
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    const engine::Rect& safe = screen.safeArea;
    // Example: a 1000 x 2000 screen with the safe rectangle (0, 100, 1000, 1800) gives (0, 0.05)
    // to (1, 0.95).
    object->Transform().SetAnchorMin({safe.x / w, safe.y / h});
    object->Transform().SetAnchorMax({(safe.x + safe.width) / w, (safe.y + safe.height) / h});
}

void SafeAreaPanel::RemapReferences(const engine::CloneMap& map) { map.Remap(target); }

void SafeAreaPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<SafeAreaPanel>("Parlor::SafeAreaPanel");
}

} // namespace Parlor
