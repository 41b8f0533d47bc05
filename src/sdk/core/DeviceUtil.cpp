/*
 * Answers three device questions, each from a different source: the Java bridge, the engine's
 * application settings and a kernel file. The functions keep no state of their own, and each has a
 * fallback, so callers get a default or an empty text when the source is absent.
 */
#include "sdk/core/DeviceUtil.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"

#include <cctype>
#include <fstream>

namespace QM {

namespace {
// The Java class that answers for the app's own package.
constexpr const char* kPackageClass = "android.content.pm.PackageInfo";
// An ordinary version number, so callers cannot tell this fallback from a real answer of 1.
constexpr int kNoPackageVersionCode = 1;
} // namespace

int DeviceUtil::GetVersionCode() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return kNoPackageVersionCode;
    engine::java::Bridge& bridge = rt->Java();
    if (!bridge.IsAttached()) return kNoPackageVersionCode;
    if (!bridge.IsClassOpen(kPackageClass) && !bridge.OpenClass(kPackageClass)) return kNoPackageVersionCode;
    return bridge.CallInt(kPackageClass, "versionCode");
}

std::string DeviceUtil::GetVersionName() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->App().VersionName() : std::string(engine::Application::kDefaultVersionName);
}

std::string DeviceUtil::GetMacAddress() {
    // The kernel's text form: six pairs of hex digits separated by ":".
    std::ifstream in("/sys/class/net/wlan0/address");
    std::string text;
    if (!in || !std::getline(in, text)) return {};
    std::string out;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Twelve digits are six full bytes: "0a:1b:2c:3d:4e:5f" gives "0A1B2C3D4E5F". A line with
    // fewer or more digits gives an empty text instead of a partial address.
    return out.size() == 12 ? out : std::string();
}

} // namespace QM
