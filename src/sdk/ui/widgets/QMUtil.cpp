/*
 * Turns colour text into channels, maps world points into a canvas, tests for UI under the pointer
 * and fills the clipboard. No function keeps state between calls; the pointer test and the
 * clipboard go through the current runtime.
 */
#include "sdk/ui/widgets/QMUtil.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/input/EventSystem.h"

#include <array>
#include <charconv>
#include <string>

namespace QM {

engine::Color QMUtil::HexToColor(std::string_view hex) {
    std::array<float, 4> channels{};
    // The length is checked before any digit is read, so the loop's pointers stay inside the text.
    // "FF8000FF" gives 1, 128 / 255 (about 0.502), 0 and 1.
    bool ok = hex.size() == 8;
    for (std::size_t i = 0; ok && i < channels.size(); ++i) {
        // Unsigned, so neither a sign nor a prefix is taken; both digits must be read.
        const char* first = hex.data() + 2 * i;
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
        // from_chars stops at the first character that is not a digit: "1G" parses as 1 but ends
        // one short, so the end must be checked too.
        ok = ec == std::errc() && end == first + 2;
        channels[i] = static_cast<float>(byte) / 255.0f;
    }
    if (!ok) {
        engine::Log::Warning("QMUtil.HexToColor: \"" + std::string(hex) +
                             "\" is not eight hexadecimal digits; using white");
        return engine::Color::White();
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

engine::Vec3 QMUtil::WorldToCanvasPoint(engine::Vec3 worldPoint, const engine::Canvas& canvas) {
    engine::Vec2 screen = worldPoint.xy();
    if (const engine::Camera* main = canvas.GetScene().FindComponent<engine::Camera>())
        screen = main->WorldToScreenPoint(worldPoint).xy();
    engine::Vec2 local{};
    engine::Canvas::ScreenPointToLocalPoint(canvas.Owner(), screen, canvas.EventCamera(), local);
    return {local.x, local.y, 0};
}

bool QMUtil::IsPointerOverUIObject() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return false;
    const engine::PointerEventData* pointer = rt->Events().Pointer(0);
    if (!pointer) return false;
    // One hit of any kind is enough; the hit list itself is not used.
    return !rt->Events().Raycast(pointer->position).empty();
}

void QMUtil::CopyToClipboard(const std::string& text) {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->App().SetClipboard(text);
}

} // namespace QM
