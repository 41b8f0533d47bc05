/*
 * Turns the screen's safe area into anchors, comparing the screen with the last applied values in
 * each Update.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"

namespace engine {

void SafeArea::Apply() {
    if (!OwnerPtr()) return;
    const Screen& screen = ScreenOf(*this);
    // Recorded before the size check, so an empty screen is not retried until something changes.
    appliedArea_ = screen.safeArea;
    appliedW_ = screen.width;
    appliedH_ = screen.height;
    if (screen.width <= 0 || screen.height <= 0) return;
    float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const Rect& a = screen.safeArea;
    RectTransform& t = Owner().Transform();
    // A safe area from 50 to 950 on a 1000 pixel wide screen gives 0.05 and 0.95.
    t.SetAnchorMin({a.x / w, a.y / h});
    t.SetAnchorMax({a.xMax() / w, a.yMax() / h});
}

void SafeArea::OnEnable() { Apply(); }

void SafeArea::Update(float) {
    const Screen& screen = ScreenOf(*this);
    if (screen.width != appliedW_ || screen.height != appliedH_ || !(screen.safeArea == appliedArea_))
        Apply();
}

} // namespace engine
