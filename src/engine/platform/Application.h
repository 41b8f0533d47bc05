#pragma once
// Facts about the app as the game sees them, and the requests it makes of the device.
//
//  - Platform: always "Android". The program runs with a Java side attached and behaves as it does on
//    the phone.
//  - Version name, version code and package name come from the app settings (resources/app.json, loaded
//    by the host through LoadSettings) or the setters; defaults "1.0.0", 1, "com.lanterncat.game".
//  - Device model and operating-system text describe the phone the program stands for; they come from
//    the app settings, the setters or the simulated Java side's device facts; defaults "LanternSim" and
//    "Android OS 12 / API-31".
//  - Screen size and safe area are the runtime's Screen.
//  - Opening a URL, sharing a text to an app, the clipboard and quitting are only recorded (and logged at
//    info level), so tests and host scripts can see what the game asked for.
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

struct ShareRequest {
    std::string packageName; // the app to share to; empty lets the user choose
    std::string text;
    bool operator==(const ShareRequest&) const = default;
};

class Application {
  public:
    static constexpr std::string_view kPlatform = "Android";
    static constexpr std::string_view kDefaultVersionName = "1.0.0";
    static constexpr int kDefaultVersionCode = 1;
    static constexpr std::string_view kDefaultPackageName = "com.lanterncat.game";
    static constexpr std::string_view kDefaultDeviceModel = "LanternSim";
    static constexpr std::string_view kDefaultOperatingSystem = "Android OS 12 / API-31";

    explicit Application(Runtime& rt);

    std::string_view Platform() const { return kPlatform; }

    const std::string& VersionName() const { return versionName_; }
    int VersionCode() const { return versionCode_; }
    const std::string& PackageName() const { return packageName_; }
    const std::string& DeviceModel() const { return deviceModel_; }
    const std::string& OperatingSystem() const { return operatingSystem_; }
    // Refuse (warning, value kept) an empty text or a version code below 1.
    bool SetVersionName(std::string name);
    bool SetVersionCode(int code);
    bool SetPackageName(std::string name);
    bool SetDeviceModel(std::string model);
    bool SetOperatingSystem(std::string system);
    // Reads the members "versionName" (text), "versionCode" (integer), "packageName", "deviceModel" and
    // "operatingSystem" (texts) of an object. Missing or null members keep their value; unknown members are
    // ignored; a member of the wrong type or value is refused with a warning. False when the settings are not
    // an object or a member was refused (the others still apply).
    bool LoadSettings(const nlohmann::json& settings);

    int ScreenWidth() const;
    int ScreenHeight() const;
    Rect SafeArea() const;
    float ScreenDpi() const;

    // An empty URL is refused with a warning.
    void OpenURL(std::string url);
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    void ShareText(std::string packageName, std::string text);
    const std::vector<ShareRequest>& Shares() const { return shares_; }
    void SetClipboard(std::string text);
    const std::string& Clipboard() const { return clipboard_; }
    void Quit();
    bool QuitRequested() const { return quitRequested_; }

  private:
    Runtime& rt_;
    std::string versionName_{kDefaultVersionName};
    int versionCode_ = kDefaultVersionCode;
    std::string packageName_{kDefaultPackageName};
    std::string deviceModel_{kDefaultDeviceModel};
    std::string operatingSystem_{kDefaultOperatingSystem};
    std::vector<std::string> openedUrls_;
    std::vector<ShareRequest> shares_;
    std::string clipboard_;
    bool quitRequested_ = false;
};

} // namespace engine
