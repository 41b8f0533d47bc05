/*
 * Drives the login as a chain of callbacks: Init queues the caller, sets up the clients and posts
 * the login, OnLogin goes on to the balance fetch, and OnBalance records the complete login.
 * Success and failure of a posted login both end in Finish, which answers the queued callers. The
 * chain shares `waiting`, `loginInFlight` and `loginClient`, so a step that ends the login has to
 * go through Finish or later Init calls would go on waiting. Two log hooks run beside it, one
 * turning SDK errors into analytics events and one passing exceptions to the crash reporter.
 */
#include "sdk/Net.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Preferences.h"
#include "engine/platform/CrashReporter.h"
#include "sdk/QMSDK.h"
#include "sdk/ads/EventTracker.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/Utils.h"
#include "sdk/ads/VELCategory.h"
#include "sdk/bridge/QMSDKBridge.h"
#include "sdk/bridge/QMWx.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/DeviceUtil.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/StepNet.h"
#include "sdk/net/StrategyNet.h"
#include "sdk/net/account/UserInfo.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr const char* kNetObject = "Net";
// Holds 1 for on and -1 for off; 0, which is also the default read for an absent key, means that
// no choice is stored.
constexpr const char* kMotivateKey = "QMSDK_IsMotivate";

// Bumped by every Init run that gathers device facts, so a late OAID answer of an earlier run does not
// land in the record of a later one.
int deviceRun = 0;
// The account client the login in flight was posted on; a login whose client died never answers.
engine::Ref<QM::OxaNet> loginClient;
// Id of the hook that InitCrashReport adds; 0 means none is installed.
int crashHook = 0;
// True while HandlerException sends its event, so that an error logged during the sending does not
// enter it again.
bool inLogHook = false;

// True when a log origin (a source file path, optionally followed by ":line") lies in the SDK's code.
bool IsSdkOrigin(const std::string& origin) {
    std::string path = origin;
    // Windows separators are unified first, so "C:\app\src\sdk\Net.cpp:12" matches through
    // "/src/sdk/". The leading slash in that second test keeps "mysrc/sdk/a.cpp" out.
    std::replace(path.begin(), path.end(), '\\', '/');
    for (const char* folder : {"src/sdk/", "src/sdk_rewards/"}) {
        if (path.rfind(folder, 0) == 0) return true;
        if (path.find(std::string("/") + folder) != std::string::npos) return true;
    }
    return false;
}

// Looked up anew at each use and possibly null, so callers test the result.
Vel::Lumo::EventTracker* Tracker() { return Vel::Lumo::SdkMgr::EventTracker.Get(); }

} // namespace

// What the four clients ask of the SDK. Stateless: every answer comes from Net's statics.
class Net::Delegates : public QM::GameNet::GameNetDelegate,
                       public QM::StrategyNet::StrategyNetDelegate,
                       public QM::StepNet::StepNetDelegate,
                       public QM::OxaNet::OxaNetDelegate {
  public:
    int GetVideoCacheNum() override { return 2; }
    int GetInsCacheNum() override { return 2; }
    int GetNativeCacheNum() override { return 2; }
    void HandleAds(std::shared_ptr<QM::GameServerAds>, const std::string&) override {}
    std::string GetSDKVersion() override { return vn; }
    std::string GetSDKVersionCode() override { return vc; }
    // A copy made at the time of the call: one taken before the OAID answer lacks that id.
    QM::DeviceInfo GetDeviceInfo() override { return deviceInfo; }
};

class Net::NetQulityReportImp : public QM::QualityReportDelegate {
  public:
    void OnReportCreated(const QM::TextDict& reportDict) override {
        if (Vel::Lumo::EventTracker* tracker = Tracker())
            tracker->TrackEvent("request_response", "404", "", &reportDict);
    }
};

void Net::Init(LoginComplete loginComplete) {
    // 1. The configuration.
    std::shared_ptr<QM::QMConfig> config = QM::QMConfig::Instance();
    if (!config || config->basicsConfig.appKey.empty()) {
        engine::Log::Error("请先完善配置 (QMSDK/基础配置 和 QMSDK/模块配置)");
        // Answered directly, without Finish, so a login that is already in flight and its waiting
        // callers are left untouched.
        if (loginComplete) loginComplete(false, nullptr);
        return;
    }
    // 2. A complete login answers at once.
    if (IsInitialized() && completeUser) {
        if (loginComplete) loginComplete(true, completeUser);
        return;
    }
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) {
        engine::Log::Error("Net.Init: no runtime");
        if (loginComplete) loginComplete(false, nullptr);
        return;
    }
    // One login in flight: a later call waits for its answer.
    if (loginInFlight && !loginClient) {
        // The client of the login in flight is gone (its scene ended): that login never answers.
        engine::Log::Warning("Net.Init: the login in flight lost its client");
        // Answers the callers queued behind the lost login and clears the flag. The current caller
        // is not in the queue yet, so it is not told of that failure and goes on to a new login.
        Finish(false, nullptr);
    }
    if (loginComplete) waiting.push_back(std::move(loginComplete));
    // Tested after the callback has been queued, so the caller shares the running login's outcome.
    // This also covers a callback that called Init again from within Finish above: the login it
    // posted serves this call too.
    if (loginInFlight) return;

    // 3. The network object and its clients (an existing object of that name is adopted).
    engine::Scene& scene = rt->GetScene();
    engine::SceneObject* host = scene.FindByName(kNetObject, true);
    const bool created = host == nullptr;
    if (created) host = scene.CreateObject(kNetObject);
    // Keeps the object and its clients through a scene change, which would otherwise end a login
    // in flight without an answer.
    host->SetSurvivesSceneLoad(true);
    host->GetOrAdd<Net>();
    oxa.Reset(host->GetOrAdd<QM::OxaNet>());
    game.Reset(host->GetOrAdd<QM::GameNet>());
    strategy.Reset(host->GetOrAdd<QM::StrategyNet>());
    step.Reset(host->GetOrAdd<QM::StepNet>());
    auto report = std::make_shared<NetQulityReportImp>();
    auto delegates = std::make_shared<Delegates>();
    // One report object and one delegate object serve all the clients that take them; the step
    // client is given only the delegate.
    oxa->reportDelegate = report;
    game->reportDelegate = report;
    strategy->reportDelegate = report;
    oxa->oxaDelegate = delegates;
    game->gameDelegate = delegates;
    strategy->strategyDelegate = delegates;
    step->stepDelegate(delegates);
    // The hook id is static and can outlast the "Net" object. With a new object the old hook is
    // removed before another is added, as two hooks would send the same error twice; with an
    // adopted object an existing hook stays.
    if (created || logHook == 0) {
        if (logHook != 0) engine::Log::RemoveHook(logHook);
        logHook = engine::Log::AddHook(
            [](const std::string& message, const std::string& file, int line, engine::LogType type) {
                // Every message passes here: only errors and exceptions are worth building an origin for.
                if (type == engine::LogType::Error || type == engine::LogType::Exception)
                    HandlerException(message, file + ":" + std::to_string(line), type);
            });
    }
    if (QM::QMSDK* sdk = QM::QMSDK::Instance.Get()) sdk->isLogged = true;

    // 4. The log filter.
    engine::Log::SetFilter(config->logDisable ? engine::LogType::Error : engine::LogType::Info);
    // 5. The ad bridge.
    Vel::Lumo::SdkMgr::Init();
    // 6. Device facts; the OAID arrives later.
    deviceInfo = QM::DeviceInfo{};
    // Without the device queries the record keeps the defaults it was just reset to, and the login
    // still goes ahead.
    if (Vel::Lumo::Utils* utils = Vel::Lumo::SdkMgr::Utils.Get()) {
        deviceInfo.isVpn = utils->IsVpn();
        deviceInfo.isDebug = utils->IsDebug();
        deviceInfo.isAgency = utils->IsAgency();
        deviceInfo.isRoot = utils->IsRoot();
        deviceInfo.imei = utils->GetIMEI();
        deviceInfo.androidId = utils->GetAndroidId();
        std::string mac = QM::VELCategory::GetMac(utils);
        // Drops the colons, so "a4:5e:60" becomes "a45e60".
        mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
        deviceInfo.mac = std::move(mac);
        deviceInfo.country = utils->GetCountry();
        // If run 1 is still waiting for its OAID when run 2 starts, `deviceRun` is 2 and the
        // answer carrying 1 is dropped.
        const int run = ++deviceRun;
        utils->GetOaId([run](const std::optional<std::string>& oaid) {
            if (run == deviceRun) deviceInfo.oaid = oaid;
        });
    } else {
        engine::Log::Warning("Net.Init: the ad bridge has no device queries");
    }
    // 7. Ads for the start.
    QM::VELCategory::PreloadAd(Vel::Lumo::SdkMgr::MixtureAd.Get(), 0);
    // 8. Network-change notices.
    QM::QMSDKBridge::Init();
    QM::QMSDKBridge::RegisterNetworkChange();
    // 9. The visitor login.
    loginInFlight = true;
    // Set before the post, like the flag. Should the answer arrive within Login itself, Finish
    // clears both; setting them afterwards would leave a login marked as in flight with no answer
    // to come.
    loginClient = oxa;
    oxa->Login(&Net::OnLogin);
    // 10. WeChat.
    if (!config->wxAppId.empty()) QM::QMWx::Init(config->wxAppId, config->debug);
}

// Success here does not answer the waiting callers yet: they hear only once the balance fetch has
// ended. A success without a user record counts as a failure.
void Net::OnLogin(bool success, std::shared_ptr<QM::UserInfo> user) {
    if (!success || !user) {
        engine::Log::Info("<color=red>登录失败</color>");
        Finish(false, nullptr);
        return;
    }
    engine::Log::Info("thirdPartType: " + std::to_string(user->thirdPartType));
    // For the types other than 1 and 2, each "USER" in the nickname is replaced, so "USER1024"
    // becomes "用户1024". The search resumes behind the inserted text, and the change is made in the
    // shared record that callers later receive.
    if (user->thirdPartType != 1 && user->thirdPartType != 2) {
        static const std::string kFrom = "USER";
        static const std::string kTo = "用户";
        for (std::size_t at = user->nickname.find(kFrom); at != std::string::npos;
             at = user->nickname.find(kFrom, at + kTo.size()))
            user->nickname.replace(at, kFrom.size(), kTo);
    }
    Vel::Lumo::SdkMgr::SetUk(user->uk);
    if (QM::OxaNet* account = oxa.Get()) {
        // The lambda holds the shared pointer, which keeps the user record alive until the
        // balances arrive.
        account->FetchBalance(
            [user](bool ok, const std::vector<QM::BalanceInfo>& balances) { OnBalance(ok, user, balances); });
    } else {
        Finish(false, nullptr);
    }
    // The activation report and crash reporting do not depend on the balance result; a failed
    // fetch fails the login for its callers but does not take these back.
    if (QM::StepNet* steps = step.Get()) steps->TrackActivated(-1);
    InitCrashReport(user->uk);
    // A user whose `activeDay` is 2 causes two reports, first -1 and then 6; other users cause
    // only the first.
    if (QM::StepNet* steps = step.Get(); steps && user->activeDay == 2) steps->TrackActivated(6);
}

void Net::OnBalance(bool success, const std::shared_ptr<QM::UserInfo>& user,
                    const std::vector<QM::BalanceInfo>& balances) {
    if (!success) {
        Finish(false, nullptr);
        return;
    }
    // The account client has handed the list to the game already.
    user->balanceInfos = balances;
    // Flag and record are set before Finish runs the callbacks, so one that calls Init again is
    // answered at once from `completeUser` instead of starting another login.
    _isInitialized = true;
    completeUser = user;
    Finish(true, user);
}

// Clears the login state and swaps the queue out before it calls anyone. A callback may therefore
// call Init: its new callback lands in the emptied `waiting`, not in the vector being walked here,
// and waits for the next login.
void Net::Finish(bool success, const std::shared_ptr<QM::UserInfo>& user) {
    loginInFlight = false;
    loginClient.Reset();
    std::vector<LoginComplete> callbacks;
    callbacks.swap(waiting);
    for (LoginComplete& callback : callbacks) {
        // One caller's failure must not keep the others from their answer.
        try {
            callback(success, success ? user : nullptr);
        } catch (const std::exception& e) {
            engine::Log::Exception(std::string("Net: a login callback threw: ") + e.what());
        } catch (...) {
            engine::Log::Exception("Net: a login callback threw");
        }
    }
}

// Tests the token alone, so it can differ from IsInitialized, which also requires the balance
// fetch to have succeeded.
bool Net::hasLogin() { return !QM::OxaNet::token.empty(); }

void Net::InitCrashReport(const std::string& userId) {
    std::shared_ptr<QM::QMConfig> config = QM::QMConfig::Instance();
    engine::Runtime* rt = engine::Runtime::Current();
    if (!config || !rt) return;
    if (config->crashReportAppId.empty()) {
        engine::Log::Info("Net.InitCrashReport: no crash-reporting app id configured");
        return;
    }
    const std::string channel = Vel::Lumo::Utils::GetChannelName();
    const std::string version = QM::DeviceUtil::GetVersionName();
    // The user id is not logged.
    engine::Log::Info(config->crashReportAppId + "  " + channel + "  " + version + "  " +
                      (userId.empty() ? "(no user)" : "(user)") + "  " + (config->debug ? "true" : "false"));
    engine::CrashReporter& crash = rt->Crash();
    // Set before the started check, so a later login still changes the user id of a reporter that
    // is already running; only the start and the hook below are skipped then.
    crash.SetUserId(userId);
    if (crash.Started()) return;
    crash.Start(config->crashReportAppId, channel, version, config->debug);
    // Exceptions that escape a callback are caught and logged by the engine: report them.
    if (crashHook != 0) engine::Log::RemoveHook(crashHook);
    // The lambda looks up the current runtime at each message instead of capturing `crash`,
    // because the hook is held by a static id and may outlive the runtime it was added under.
    crashHook = engine::Log::AddHook(
        [](const std::string& message, const std::string& file, int line, engine::LogType type) {
            // Plain errors are left out here. An exception logged from SDK code can reach both
            // this hook and HandlerException.
            if (type != engine::LogType::Exception) return;
            engine::Runtime* live = engine::Runtime::Current();
            if (live && live->Crash().Started())
                live->Crash().ReportException("exception", message, file + ":" + std::to_string(line));
        });
}

void Net::HandlerException(const std::string& logString, const std::string& stackTrace,
                           engine::LogType type) {
    if (inLogHook) return;
    // The hook added by Init filters by type already; the test is repeated because this method is
    // public and can be called directly.
    if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
    if (!IsSdkOrigin(stackTrace)) return;
    std::shared_ptr<QM::QMConfig> config = QM::QMConfig::Instance();
    if (!config || config->debug) return;
    Vel::Lumo::EventTracker* tracker = Tracker();
    if (!tracker) return;
    inLogHook = true;
    // `stackTrace` is no full stack when it comes from the hook, but the origin in the form
    // "src/sdk/Net.cpp:12", which IsSdkOrigin also relies on.
    QM::TextDict params{{"strategy_error", logString}, {"stack_errors", stackTrace}};
    tracker->TrackEvent("fail_execute", "403", "", &params);
    inLogHook = false;
}

// The action runs at once when a choice is stored and otherwise only after a usable server answer.
// It is not called without a runtime or strategy client, after a failed fetch, or when no item has
// code "4", so callers must not depend on being answered.
void Net::IsMotivate(std::function<void(bool)> action) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || !action) return;
    const int stored = rt->Prefs().GetInt(kMotivateKey, 0);
    if (stored == 1) {
        action(true);
    } else if (stored == -1) {
        action(false);
    } else if (stored == 0) {
        QM::StrategyNet* client = strategy.Get();
        if (!client) return;
        client->FetchStrategy(
            "4", std::nullopt, [action](bool success, const std::vector<QM::StrategyItem>& items) {
                // Nothing is stored on failure, so the next call asks the server again.
                if (!success || items.empty()) return;
                for (const QM::StrategyItem& item : items) {
                    if (item.business_code != "4") continue;
                    // Only the first variable of the first matching item decides. A value of "1"
                    // stores 1; another value or an empty list stores -1 rather than 0, since 0
                    // would cause a new request on the next call.
                    const bool on = !item.variables.empty() && item.variables.front().var_value == "1";
                    if (engine::Runtime* live = engine::Runtime::Current())
                        live->Prefs().SetInt(kMotivateKey, on ? 1 : -1);
                    action(on);
                    return;
                }
            });
    }
}

void Net::ResetForTests() {
    _isInitialized = false;
    completeUser.reset();
    loginInFlight = false;
    loginClient.Reset();
    // Waiting callbacks are dropped without an answer here, unlike in Finish.
    waiting.clear();
    deviceInfo = QM::DeviceInfo{};
    oxa.Reset();
    game.Reset();
    strategy.Reset();
    step.Reset();
    // The hooks are removed by their ids, so the ids may be zeroed only afterwards.
    if (logHook != 0) engine::Log::RemoveHook(logHook);
    if (crashHook != 0) engine::Log::RemoveHook(crashHook);
    logHook = 0;
    crashHook = 0;
}
