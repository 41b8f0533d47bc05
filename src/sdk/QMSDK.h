#pragma once
// The SDK's entry behaviour, placed once in the app's first scene: the guest and the WeChat login on top
// of the network bootstrap (Net), the post-login steps that fill the SDK's global state, one retry of a
// failed automatic login ten seconds later (when the network is reachable), the WeChat binding, the
// day-changed event from a 5-second check and the application's pause and resume as an SDK event.
//
// After a successful login, in this order: the user record and balances are stored (coins through their
// setter, events 1000 then 1006), the balances go to the game, the withdrawal tiers and the configured
// reward-screen states are fetched, the server clock is set, the countdown envelopes start, and event
// 1003 is raised with the record before the caller's callback runs.
//
// Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/TextDict.h"

#include <memory>
#include <string>
#include <vector>

namespace QM {

class Timer;

class QMSDK : public engine::Component {
    ENGINE_COMPONENT(QMSDK)

  public:
    using LoginComplete = OxaNet::LoginComplete;
    using BindWXComplete = OxaNet::BindWXComplete;

    // The behaviour that woke last.
    static inline engine::Ref<QMSDK> Instance;

    std::shared_ptr<Timer> normalRedTimer;
    std::shared_ptr<Timer> reviveTimer;
    std::shared_ptr<Timer> stepTimer;
    // Log in as a guest at start and retry a failed automatic login once (template property).
    bool autoLogin = false;
    bool isLoginFinished = false;
    bool isLogged = false;

    // Guest login; answers at once from the stored user record when there is one.
    void Init(LoginComplete loginComplete);
    // Login that also binds WeChat when the account is not bound yet.
    void InitWithWX(LoginComplete loginComplete);
    // Binds the logged-in account to WeChat; `target` prefixes the analytics events.
    void BindWX(const std::string& target, BindWXComplete bindWXComplete);

    void FetchWithdrawList();
    void FetchBubbleInfo();
    void FetchRegisterAwardInfo();
    void FetchTurntableInfo();
    void FetchPassRedInfo();

    // The analytics event with one parameter.
    void Track(const std::string& eventName, const std::string& dictKey, const std::string& dictValue);
    bool IsLoginFinished() const { return isLoginFinished; }
    // Allows the timed red envelope after the interval of the level-pass state's settings.
    void startRedTimer();

    // The handler of a finished login: the post-login steps on success, the retry and the failure
    // report otherwise; then `loginComplete`. Init passes it to the bootstrap (public for tests that drive
    // it with a record of their own).
    void OnLoginDone(bool success, const std::shared_ptr<UserInfo>& user, const LoginComplete& loginComplete);

  protected:
    void Wake() override;
    void Start() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;

  private:
    void EachSeconds();
    void PostLogin(const std::shared_ptr<UserInfo>& user);
    void Revive();
    void FetchGame(const char* gameCode, std::shared_ptr<GameData>& into);

    // The callers waiting for the login in flight.
    std::shared_ptr<std::vector<LoginComplete>> pendingLogins =
        std::make_shared<std::vector<LoginComplete>>();
    bool loginPending = false;
};

} // namespace QM
