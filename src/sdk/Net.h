#pragma once
// The SDK's network bootstrap: Init creates, once, the persistent scene object "Net" carrying the four
// server clients (account, game rewards, strategy, activation steps), makes this class their delegate,
// installs the log hook, brings up the ad bridge and the Java bridge, gathers the device facts, preloads
// ads and posts the visitor login; after the login it fetches the balances, reports the activation
// steps and starts crash reporting.
//
// One login in flight at a time: an Init while a login runs attaches its callback to that login, and
// every attached callback receives its outcome. `Init` after a complete login (login and balances both
// succeeded) answers at once with the user record of that login; when there is none it logs in again.
//
// Static state only; main thread only.
#include "engine/core/Component.h"
#include "engine/platform/Log.h"
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/TextDict.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM {
class GameNet;
class StrategyNet;
class StepNet;
class UserInfo;
} // namespace QM

class Net : public engine::Component {
    ENGINE_COMPONENT(Net)

  public:
    using LoginComplete = QM::OxaNet::LoginComplete;

    static constexpr const char* vn = "2.3.0";
    static constexpr const char* vc = "7";

    static inline engine::Ref<QM::OxaNet> oxa;
    static inline engine::Ref<QM::GameNet> game;
    static inline engine::Ref<QM::StrategyNet> strategy;
    static inline engine::Ref<QM::StepNet> step;
    // Device facts of the last Init that got past its checks.
    static inline QM::DeviceInfo deviceInfo;

    // Brings the SDK up and logs in; `loginComplete` (may be empty) receives (success, user record).
    static void Init(LoginComplete loginComplete);
    // True once a login and its balance fetch have both succeeded, while the clients of that login live
    // (a new runtime, with a new "Net" object, logs in again).
    static bool IsInitialized() { return _isInitialized && oxa; }
    // True when the account client holds a token.
    static bool hasLogin();
    // Starts crash reporting for the user id (nothing without a configured app id).
    static void InitCrashReport(const std::string& userId);
    // The log hook: an error or exception logged from the SDK's own code (its origin file lies under
    // src/sdk or src/sdk_rewards) becomes the analytics event "fail_execute" unless debug is on.
    static void HandlerException(const std::string& logString, const std::string& stackTrace,
                                 engine::LogType type);
    // The stored motivation choice, or the strategy server's business code "4" when none is stored.
    static void IsMotivate(std::function<void(bool)> action);

    // The quality-report hook of the account, game-reward and strategy clients: each report becomes the
    // analytics event "request_response" (id "404").
    class NetQulityReportImp;

    // Back to the state of a new process (tests).
    static void ResetForTests();

  private:
    class Delegates;
    static void OnLogin(bool success, std::shared_ptr<QM::UserInfo> user);
    static void OnBalance(bool success, const std::shared_ptr<QM::UserInfo>& user,
                          const std::vector<QM::BalanceInfo>& balances);
    static void Finish(bool success, const std::shared_ptr<QM::UserInfo>& user);

    static inline bool _isInitialized = false;
    // The record of the last complete login.
    static inline std::shared_ptr<QM::UserInfo> completeUser;
    static inline bool loginInFlight = false;
    static inline std::vector<LoginComplete> waiting;
    static inline int logHook = 0;
};
