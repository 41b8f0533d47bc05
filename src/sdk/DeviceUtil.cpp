/*
 * Answers the app's version code through the Java bridge and its version name from the engine's
 * application object, each with a fallback when no runtime is current.
 */
#include "sdk/DeviceUtil.h"

#include "engine/Application.h"
#include "engine/JavaBridge.h"
#include "engine/Runtime.h"

namespace QM {

namespace {
// The Java class that answers for the app's own package.
constexpr const char* kPackageClass = "android.content.pm.PackageInfo";
constexpr int kNoPackageVersionCode = 1;
} // namespace

int DeviceUtil::GetVersionCode() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return kNoPackageVersionCode;
    engine::java::Bridge& bridge = rt->Java();
    if (!bridge.IsAttached()) return kNoPackageVersionCode;
    // A class that is already open is not opened again; when opening fails, the answer is 1, as it
    // is without a runtime or an attached bridge.
    if (!bridge.IsClassOpen(kPackageClass) && !bridge.OpenClass(kPackageClass)) return kNoPackageVersionCode;
    return bridge.CallInt(kPackageClass, "versionCode");
}

std::string DeviceUtil::GetVersionName() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->App().VersionName() : std::string(engine::Application::kDefaultVersionName);
}

} // namespace QM
