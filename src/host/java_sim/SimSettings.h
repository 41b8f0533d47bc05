#pragma once
// How the simulated Java side behaves: device facts, ad outcomes, the business configuration, WeChat
// answers, classes that fail to open and the network at start. Every value has a default, so an empty
// settings object gives a phone whose ads load after 1 s and play [Show, Reward, Hide] over 2 s.
//
// JSON form (every member optional; unknown members and wrong types are warned about and ignored):
//   "device":   { "channel", "userAgent", "imei", "country", "androidId", "mac" (texts),
//                 "vpn", "root", "debug", "agency" (booleans), "versionCode" (int),
//                 "oaid" (text), "oaidFrames" (int),
//                 "model", "os" (texts; when given, the runtime's Application::DeviceModel and
//                 OperatingSystem, over the app settings) }
//   "ads":      { "load": "ok"|"fail"|"hold", "loadSeconds", "loadFrames" (> 0 wins over seconds),
//                 "failFirst" (the first K preloads of each ad id fail), "show" (ad script text),
//                 "showSeconds", "view": "show"|"fail"|"none",
//                 "perAd": { "<adId>": { the same members, for that ad id } } }
//   "business": { "config" (JSON array, or its text; default DefaultBusinessConfig()),
//                 "atFrame" (runtime frame count),
//                 "afterOpenFrames" (frames after the ad class is first opened; < 0: never) }
//   "wechat":   { "answer": "code"|"fail"|"silent", "code", "failure" (texts), "frames" (int) }
//   "failClasses": [ class names that fail to open ]
//   "network":  "on" | "off"
#include "host/java_sim/AdScript.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host::java_sim {

enum class LoadMode { Succeed, Fail, Hold };
enum class ViewMode { Show, Fail, None };
enum class WeChatAnswer { Code, Fail, Silent };

struct DeviceFacts {
    std::string channel = "official";
    std::string userAgent =
        "Mozilla/5.0 (Linux; Android 12; LanternSim) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Version/4.0 Chrome/100.0.4896.127 Mobile Safari/537.36";
    std::string imei; // empty, as on current Android versions
    std::string country = "CN";
    std::string androidId; // empty: made once and kept in the data folder
    std::string mac = "02:00:00:00:00:00";
    bool vpn = false, root = false, debug = false, agency = false;
    std::optional<int> versionCode;  // none: the app's own version code
    std::optional<std::string> oaid; // none: derived from the Android id
    int oaidFrames = 2;              // frames from getOaId to the OaId message
    // none: the runtime's own (engine::Application)
    std::optional<std::string> model;
    std::optional<std::string> os;
};

struct AdBehaviour {
    LoadMode load = LoadMode::Succeed;
    double loadSeconds = 1.0;
    int loadFrames = 0;
    int failFirst = 0;
    AdScript show{{AdStep::Show, AdStep::Reward, AdStep::Hide}};
    double showSeconds = 2.0; // from the first step to the last, evenly spaced
    ViewMode view = ViewMode::Show;
};

// The business configuration sent unless the settings name another: the SDK's rewarded-video ids behind
// one mediation unit and its interstitial ids behind another, each preloaded at start and when the
// network comes back, with one retry after a failed preload (preloadNew "1,3,4").
std::string DefaultBusinessConfig();

struct BusinessSettings {
    std::string config = DefaultBusinessConfig();
    std::optional<long long> atFrame;
    int afterOpenFrames = 30;
};

struct WeChatSettings {
    WeChatAnswer answer = WeChatAnswer::Code;
    std::string code = "sim-wechat-code";
    std::string failure = "ERR_USER_CANCEL";
    int frames = 1;
};

struct SimSettings {
    DeviceFacts device;
    AdBehaviour ads;                          // every ad id without its own entry
    std::map<std::string, AdBehaviour> perAd; // ad id -> behaviour (the defaults overlaid)
    BusinessSettings business;
    WeChatSettings wechat;
    std::vector<std::string> failClasses;
    std::optional<bool> networkOn;

    // Reads the JSON form above; problems are logged as warnings and the defaults kept.
    static SimSettings FromJson(const nlohmann::json& settings);
};

// "ok"/"fail"/"hold", "show"/"fail"/"none", "code"/"fail"/"silent".
std::optional<LoadMode> ParseLoadMode(const std::string& text);
std::optional<ViewMode> ParseViewMode(const std::string& text);

} // namespace host::java_sim
