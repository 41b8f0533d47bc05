#include "sdk/ui/widgets/QMUtil.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/input/EventSystem.h"

#include <array>
#include <string>

namespace QM {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

engine::Color QMUtil::HexToColor(std::string_view hex) {
    std::array<float, 4> channels{};
    bool ok = hex.size() == 8;
    for (std::size_t i = 0; ok && i < channels.size(); ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        ok = high >= 0 && low >= 0;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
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
    return !rt->Events().Raycast(pointer->position).empty();
}

void QMUtil::CopyToClipboard(const std::string& text) {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->App().SetClipboard(text);
}

} // namespace QM
