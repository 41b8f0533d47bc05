#pragma once
// Device queries of the SDK that go to the platform rather than to the ad bridge.
#include <string>

namespace QM {

class DeviceUtil {
  public:
    DeviceUtil() = delete;

    // The version code of the app's own package, asked of the Java side (the package class, opened
    // first when needed); 1 when no Java side is attached or the package class cannot be opened.
    static int GetVersionCode();
    // The app's version name (the engine's application settings; the default name without a runtime).
    static std::string GetVersionName();
    // The hardware address of the network interface "wlan0" as twelve upper-case hex digits without
    // separators; empty when there is no such interface.
    static std::string GetMacAddress();
};

} // namespace QM
