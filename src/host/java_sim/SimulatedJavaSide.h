#pragma once
// The desktop stand-in for the app's Java side: the ad class, the network-notice class, the WeChat class
// and the app's package info, answered from a table of {class, method, parameter types, handler}.
//
// Every call is recorded (CallRecorder) before it is answered. A call whose arguments do not match the
// method's parameter types is an error (as a wrong JNI signature would be) and answers void; a method
// the table does not know answers void with a warning.
//
// Answers that the real side gives later are scheduled on the runtime's clock (unscaled time and frame
// count) and posted in OnFrame, so they reach the game at the earliest in the frame after the call:
//  - ads: a preload answers MixtureLoaded / MixtureLoadFail to "ImpController" after the ad's load delay
//    (or waits to be answered on command: "hold"), the first `failFirst` preloads of an ad id fail; a
//    show plays the ad's script (first step in the next frame, the others evenly spread so that the last
//    comes `showSeconds` later); a new show or a cancel drops the ad's steps not yet sent; native views
//    show or fail and hide on dismiss;
//  - getOaId answers OaId after `oaidFrames` frames; sA answers WAuthSuccess / WAuthFailure to
//    "QMWxController" (or nothing), as set;
//  - the business configuration goes to "ImpController" as BusinessCallback once, unprompted, at the set
//    frame (by default 30 frames after the ad class is first opened), and again on command;
//  - network notices go to "BridgeController" while registered (registerNetworkChange): on command, and
//    whenever the runtime's reachability turns between reachable and not.
// trackEvent calls are also appended as JSON lines to "analytics.jsonl" in the data folder.
//
// The Android id, unless set, is 16 hex digits from the system's CSPRNG, made on the first start and kept
// in the data folder file "android_id".
//
// Main thread only. The side keeps using the runtime it was made for (or attached to) until it is
// detached; after that it answers calls but sends nothing and writes nothing.
#include "engine/platform/JavaBridge.h"
#include "host/java_sim/AdScript.h"
#include "host/java_sim/CallRecorder.h"
#include "host/java_sim/SimSettings.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Runtime;
}

namespace host::java_sim {

inline constexpr const char* kAdClass = "com.lumo3d.player.lumo";
inline constexpr const char* kNetworkClass = "com.lumo3d.player.qmutlis";
inline constexpr const char* kWeChatClass = "com.lumo3d.player.wutils";
// The app's own package: versionCode() : int, versionName() : String, packageName() : String.
inline constexpr const char* kPackageClass = "android.content.pm.PackageInfo";

inline constexpr const char* kAdReceiver = "ImpController";
inline constexpr const char* kNetworkReceiver = "BridgeController";
inline constexpr const char* kWeChatReceiver = "QMWxController";

class SimulatedJavaSide : public engine::java::JavaSide {
  public:
    using Arg = engine::java::Arg;
    using Value = engine::java::Value;
    using Method = std::function<Value(const std::vector<Arg>& args)>;

    explicit SimulatedJavaSide(engine::Runtime& rt, SimSettings settings = {});
    ~SimulatedJavaSide() override;
    SimulatedJavaSide(const SimulatedJavaSide&) = delete;
    SimulatedJavaSide& operator=(const SimulatedJavaSide&) = delete;

    bool OpenClass(const std::string& cls) override;
    Value CallStatic(const std::string& cls, const std::string& method,
                     const std::vector<Arg>& args) override;
    void OnFrame(const engine::TimeState& time) override;
    void OnAttached(engine::java::Bridge& bridge) override;
    void OnDetached() override;

    const SimSettings& Settings() const { return settings_; }
    CallRecorder& Recorder() { return recorder_; }
    const CallRecorder& Recorder() const { return recorder_; }

    // The table. `params` lists the parameter types, one letter each: s String, b boolean, i int, f float.
    // Adds the method (and its class) or replaces its handler.
    void SetMethod(const std::string& cls, const std::string& method, std::string params, Method handler);
    bool HasMethod(const std::string& cls, const std::string& method) const;
    // A class that fails to open (or opens again).
    void SetClassFails(const std::string& cls, bool fails = true);

    // Device facts, answered by the getters from now on (the Android id is settled when the side is made).
    DeviceFacts& Device() { return settings_.device; }
    const std::string& AndroidId() const { return androidId_; }
    std::string OaId() const;

    // Ads. An ad id of "*" changes the default and every ad id that has its own behaviour.
    void SetShowScript(std::string_view adId, AdScript script);
    void SetLoadMode(std::string_view adId, LoadMode mode);
    void SetFailFirst(std::string_view adId, int count);
    void SetViewMode(std::string_view adId, ViewMode mode);
    const AdBehaviour& BehaviourOf(const std::string& adId) const;
    // Answers the held preloads of the ad id ("*": of all) in the next frame; returns how many.
    int AnswerHeldLoads(std::string_view adId, bool loaded);
    int HeldLoads(std::string_view adId) const;
    int LoadAttempts(const std::string& adId) const;
    // True while steps of the ad's show script are still to come.
    bool ShowPending(std::string_view adId) const;
    // The user taps a shown native view: MixtureViewClick in the next frame. False when it is not shown.
    bool ClickView(const std::string& adId);
    bool ViewShown(const std::string& adId) const { return shownViews_.count(adId) != 0; }

    // The business configuration: the set text, or `text`, as BusinessCallback now.
    void SendBusinessConfig();
    void SendBusinessConfig(std::string text);
    bool BusinessConfigSent() const { return businessSent_; }

    // The network goes on or off: the runtime's reachability follows (on keeps a reachable state as it
    // is) and, while registered, NetworkAvailable / NetworkUnAvailable is sent even if nothing changed.
    void SetNetworkReachable(bool on);
    bool NetworkRegistered() const { return networkRegistered_; }

    // WeChat answers for the next sA calls.
    void SetWeChatCode(std::string code);
    void SetWeChatFailure(std::string message);
    void SetWeChatSilent();
    // The arguments of the last initSdk call, if any.
    const std::optional<std::pair<std::string, bool>>& WeChatInit() const { return weChatInit_; }
    const std::string& Uk() const { return uk_; }

    // Posts any message (it reaches the receiver in the next frame) and records it.
    void Post(std::string objectName, std::string method, std::string text = {});

  private:
    struct MethodEntry {
        std::string params;
        Method handler;
    };
    // Show: steps of a show script; View: a native view's show or fail answer.
    enum class PendingKind { Load, Show, View, Other };
    struct Pending {
        std::uint64_t seq = 0;
        std::uint64_t dueFrame = 0;
        double dueTime = 0;
        PendingKind kind = PendingKind::Other;
        std::string adId;
        std::string objectName, method, text;
    };

    void BuildTable();
    void Add(const char* cls, const char* method, std::string params, Method handler);
    // Schedules a message `frames` frames (at least 1) and `seconds` from now.
    void Schedule(PendingKind kind, std::string adId, std::string objectName, std::string method,
                  std::string text, int frames, double seconds = 0);
    void DropPending(PendingKind kind, std::string_view adId);
    AdBehaviour& MutableBehaviour(const std::string& adId);
    template <class F> void ForAds(std::string_view adId, F change);
    void LoadAndroidId();
    void WriteAnalyticsLine(const TrackedEvent& e);
    void OnReachability(bool reachable);
    void StartListening();
    void StopListening();
    std::uint64_t Frame() const;
    double Now() const;

    // Handlers of the table.
    void Preload(const std::string& adId);
    void Show(const std::string& adId);
    void ShowView(const std::string& adId);
    void DismissView(const std::string& adId);
    void TrackEvent(const std::vector<Arg>& args);
    void Authorise();

    engine::Runtime* rt_;
    SimSettings settings_;
    CallRecorder recorder_;
    std::map<std::string, std::map<std::string, MethodEntry, std::less<>>, std::less<>> table_;
    std::set<std::string, std::less<>> failClasses_;
    std::string androidId_;
    std::vector<Pending> pending_;
    std::uint64_t nextSeq_ = 1;
    std::map<std::string, int, std::less<>> loadAttempts_;
    std::vector<std::string> heldLoads_;
    std::set<std::string, std::less<>> shownViews_;
    std::optional<std::uint64_t> adClassOpenedFrame_;
    bool businessSent_ = false;
    bool networkRegistered_ = false;
    bool settingNetwork_ = false;
    bool reachable_ = true;
    int networkListener_ = 0;
    std::optional<std::pair<std::string, bool>> weChatInit_;
    std::string uk_;
    bool analyticsWarned_ = false;
};

// Makes a simulated side from the settings (see SimSettings.h) and attaches it to the runtime's bridge.
std::shared_ptr<SimulatedJavaSide> AttachTo(engine::Runtime& rt, const nlohmann::json& settings);

} // namespace host::java_sim
