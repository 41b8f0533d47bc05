#include "sdk/ads/Utils.h"

#include "engine/JavaBridge.h"
#include "engine/Runtime.h"

namespace Vel::Lumo {

namespace {
// The Java class of the ad bridge.
constexpr const char* kAdClass = "com.lumo3d.player.lumo";

// The bridge with the ad class open, or null (no runtime, no Java side, or the class does not open).
engine::java::Bridge* OpenAdClass() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    engine::java::Bridge& bridge = rt->Java();
    if (!bridge.IsAttached()) return nullptr;
    if (!bridge.IsClassOpen(kAdClass) && !bridge.OpenClass(kAdClass)) return nullptr;
    return &bridge;
}
} // namespace

std::string Utils::GetUserAgent() {
    engine::java::Bridge* bridge = OpenAdClass();
    return bridge ? bridge->CallString(kAdClass, "getUserAgent") : std::string();
}

std::string Utils::GetChannelName() {
    engine::java::Bridge* bridge = OpenAdClass();
    return bridge ? bridge->CallString(kAdClass, "getChannelName") : std::string();
}

} // namespace Vel::Lumo
