#pragma once
// Static helpers of the SDK's views.
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace engine {
class Canvas;
}

namespace QM {

class QMUtil {
  public:
    QMUtil() = delete;

    // "RRGGBBAA", two hexadecimal digits per channel, each byte / 255. Any other text (not exactly eight
    // hexadecimal digits) gives opaque white and a warning.
    static engine::Color HexToColor(std::string_view hex);
    // The main camera's screen point of `worldPoint` in the local space of the canvas's rectangle, seen
    // through the canvas's world camera (none for an overlay canvas); z is 0. The main camera is the
    // scene's first live camera; without one the world point is taken as the screen point.
    static engine::Vec3 WorldToCanvasPoint(engine::Vec3 worldPoint, const engine::Canvas& canvas);
    // Whether a UI graphic lies under the primary pointer's last position; false without a runtime or
    // before the pointer was ever seen.
    static bool IsPointerOverUIObject();
    // Puts `text` on the device clipboard (nothing without a runtime).
    static void CopyToClipboard(const std::string& text);
};

} // namespace QM
