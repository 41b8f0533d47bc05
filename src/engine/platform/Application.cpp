/*
 * Holds facts about the app and the device and records the game's requests without carrying them
 * out. Settings from JSON pass through the same setters that code calls, so both obey the same
 * limits. Screen values are not stored here but read from the runtime on each call.
 */
#include "engine/platform/Application.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace engine {

// Keeps a reference, so the runtime must outlive this object.
Application::Application(Runtime& rt) : rt_(rt) {}

namespace {
// Sets a text fact; an empty text is refused with a warning naming it.
bool SetText(std::string& field, std::string value, const char* what) {
    // The check comes before the move, so a refused text leaves the old value in place.
    if (value.empty()) {
        Log::Warning(std::string("Application: empty ") + what + " refused");
        return false;
    }
    field = std::move(value);
    return true;
}
} // namespace

bool Application::SetVersionName(std::string name) {
    return SetText(versionName_, std::move(name), "version name");
}

bool Application::SetVersionCode(int code) {
    if (code < 1) {
        Log::Warning("Application: version code " + std::to_string(code) + " refused (must be 1 or more)");
        return false;
    }
    versionCode_ = code;
    return true;
}

bool Application::SetPackageName(std::string name) {
    return SetText(packageName_, std::move(name), "package name");
}

bool Application::SetDeviceModel(std::string model) {
    return SetText(deviceModel_, std::move(model), "device model");
}

bool Application::SetOperatingSystem(std::string system) {
    return SetText(operatingSystem_, std::move(system), "operating system");
}

// Nothing is rolled back after a refusal: {"versionName": "", "versionCode": 7} returns false, yet
// the version code becomes 7.
bool Application::LoadSettings(const nlohmann::json& settings) {
    if (!settings.is_object()) {
        Log::Warning("Application: settings are not a JSON object");
        return false;
    }
    bool ok = true;
    // Takes the setter as a member pointer so that four members share one path. It clears `ok` by
    // reference instead of returning, which lets the next members still be read.
    auto text = [&](const char* key, bool (Application::*set)(std::string)) {
        auto it = settings.find(key);
        if (it == settings.end() || it->is_null()) return;
        if (!it->is_string()) {
            Log::Warning(std::string("Application: settings member '") + key + "' is not a text");
            ok = false;
            return;
        }
        if (!(this->*set)(it->get<std::string>())) ok = false;
    };
    text("versionName", &Application::SetVersionName);
    text("packageName", &Application::SetPackageName);
    text("deviceModel", &Application::SetDeviceModel);
    text("operatingSystem", &Application::SetOperatingSystem);
    if (auto it = settings.find("versionCode"); it != settings.end() && !it->is_null()) {
        // The range is compared on the JSON value before it is narrowed to int. 3000000000 is
        // refused here, 0 passes and is then refused by SetVersionCode, and 2.0 fails as a
        // non-integer.
        if (!it->is_number_integer() || *it > std::numeric_limits<int>::max() ||
            *it < std::numeric_limits<int>::min()) {
            Log::Warning("Application: settings member 'versionCode' is not a whole number in range");
            ok = false;
        } else if (!SetVersionCode(it->get<int>())) {
            ok = false;
        }
    }
    return ok;
}

// Read afresh each time, so a change to the runtime's screen shows at the next call.
int Application::ScreenWidth() const { return rt_.GetScreen().width; }
int Application::ScreenHeight() const { return rt_.GetScreen().height; }
Rect Application::SafeArea() const { return rt_.GetScreen().safeArea; }
float Application::ScreenDpi() const { return rt_.GetScreen().dpi; }

void Application::OpenURL(std::string url) {
    if (url.empty()) {
        Log::Warning("Application: OpenURL with an empty address ignored");
        return;
    }
    // Logged before the move, which may leave `url` empty.
    Log::Info("Application: OpenURL " + url);
    openedUrls_.push_back(std::move(url));
}

// Empty arguments are accepted, and requests stay in call order.
void Application::ShareText(std::string packageName, std::string text) {
    Log::Info("Application: ShareText to '" + packageName + "': " + text);
    shares_.push_back({std::move(packageName), std::move(text)});
}

// Keeps just the latest text, unlike the growing lists of URLs and shares; an empty text clears
// it.
void Application::SetClipboard(std::string text) {
    Log::Info("Application: SetClipboard " + text);
    clipboard_ = std::move(text);
}

// Raises a flag and returns, so the code after the call still runs; the host has to poll
// QuitRequested.
void Application::Quit() {
    Log::Info("Application: Quit requested");
    quitRequested_ = true;
}

} // namespace engine
