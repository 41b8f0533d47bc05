/*
 * Sets the panel's anchors to the safe area as fractions of the screen, and derives the
 * advertisement's two distances from a marker's height. Everything happens once in Wake, so a
 * later change of the screen or of GameHeight is not picked up.
 */
#include "sdk/ui/widgets/SafeAreaPanel.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "sdk/core/QMGlobalData.h"

#include <charconv>
#include <cmath>
#include <string>

namespace QM {

namespace {

std::string Fixed(float value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string Describe(const engine::Rect& r) {
    return "(x:" + Fixed(r.x) + ", y:" + Fixed(r.y) + ", width:" + Fixed(r.width) +
           ", height:" + Fixed(r.height) + ")";
}

std::string Describe(engine::Vec2 v) { return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ")"; }

} // namespace

void SafeAreaPanel::RemapReferences(const engine::CloneMap& map) {
    map.Remap(AdNativeTarget_Y);
    map.Remap(AdNativeTarget_N);
    map.Remap(target);
}

void SafeAreaPanel::Wake() {
    // Set before ApplySafeArea, which dereferences it; the copy constructor leaves it out, so each
    // copy points to itself.
    target.Reset(&Owner());
    ApplySafeArea();
}

void SafeAreaPanel::ApplySafeArea() {
    const engine::Screen& screen = engine::ScreenOf(*this);
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    const engine::Rect& safe = screen.safeArea;
    engine::Log::Info("当前区域：" + Describe(safe));
    engine::RectTransform& rect = target->Transform();

    engine::SceneObject* withCutOut = AdNativeTarget_Y.Get();
    engine::SceneObject* withoutCutOut = AdNativeTarget_N.Get();
    if (withCutOut && withoutCutOut) {
        // A safe area as tall as the screen counts as no cut-out; one pixel less picks the other
        // marker.
        engine::SceneObject* picked = safe.height == h ? withoutCutOut : withCutOut;
        engine::Log::Info(Describe(rect.AnchorMin()) + "+++++++++++++++" + Describe(rect.AnchorMax()));
        if (QMGlobalData::GameHeight > 0) {
            // Scales the marker from reference height to pixels: 300 high with GameHeight 1920 on
            // a 2400 pixel screen gives 375, leaving a maxHeight of 2025.
            topDistance = std::fabs(picked->Transform().Size().y) * h / QMGlobalData::GameHeight;
            maxHeight = h - topDistance;
        } else {
            engine::Log::Warning(
                "SafeAreaPanel: no reference height yet; the native ad's place is left as it is");
        }
    }

    // Without a screen size the divisions below would give infinite or undefined anchors, so the
    // old ones stay.
    if (w <= 0 || h <= 0) return;
    rect.SetAnchorMin({safe.x / w, safe.y / h});
    rect.SetAnchorMax({safe.xMax() / w, safe.yMax() / h});
}

} // namespace QM
