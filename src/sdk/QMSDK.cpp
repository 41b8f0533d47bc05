/*
 * Runs the login and the work that follows it. Init queues its callers and starts one bootstrap
 * login through Net; the answer goes to OnLoginDone, which on success stores the record, runs
 * PostLogin and then answers the callers, and on failure may arm the retry timer before answering.
 * InitWithWX builds on Init and adds BindWX for an account that is not bound yet.
 * QMGlobalData::userInfo is the shared state: once it is set, Init starts no further login.
 * Callbacks that need the behaviour later hold a Ref to it and test it first.
 */
#include "sdk/QMSDK.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "sdk/DailyTaskManager.h"
#include "sdk/Net.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/ads/EventTrackCategory.h"
#include "sdk/bridge/QMWx.h"
#include "sdk/config/QMConfig.h"
#include "sdk/config/QMTemplateConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/core/TaskType.h"
#include "sdk/core/TimeUtil.h"
#include "sdk/core/Timer.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/game/GameExtends.h"
#include "sdk/net/game/GameRedEnvelope.h"
#include "sdk/ui/WebImageManager.h"

#include <exception>
#include <utility>

namespace QM {

namespace {

// Read by startRedTimer: the value 1 picks the unclaimed interval, another value or no entry the
// normal one.
constexpr const char* kWaitRedKey = "QMARCHIVE_RED_WAIT";

// Members call this as QM::Track, because the three-argument member Track hides the unqualified
// name.
void Track(const std::string& eventName) { EventTrackCategory::Track(eventName); }

// Without a running engine the network counts as unreachable.
bool Reachable() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt && rt->GetNetwork().IsReachable();
}

// "Zhifubao" without a WeChat app id, else "Wechat".
std::string WithdrawPaymentType() {
    // A missing configuration counts like an empty app id. FetchWithdrawList compares the result
    // by its exact text, so the two must change together.
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    return config && !config->wxAppId.empty() ? "Wechat" : "Zhifubao";
}

} // namespace

// The zone source reads the record whenever it is called, so it gives an empty zone before the
// login and the user's zone after it without being set again.
void QMSDK::Wake() {
    Instance.Reset(this);
    // The server clock's zone is the logged-in user's.
    TimeUtil::SetZoneSource(
        [] { return QMGlobalData::userInfo ? QMGlobalData::userInfo->timezone : std::string(); });
}

void QMSDK::Start() {
    if (autoLogin) Init(nullptr);
    // A WebImageManager already on the object is kept; a second one is not added.
    if (engine::SceneObject* host = OwnerPtr())
        if (!host->Get<WebImageManager>()) host->Add<WebImageManager>();
    engine::Ref<QMSDK> self(this);
    // The repeat count -1 keeps the check running, while the retry and red envelope timers pass 1
    // and fire once.
    stepTimer = Timer::Create(
        5, -1,
        [self] {
            if (QMSDK* sdk = self.Get()) sdk->EachSeconds();
        },
        true);
    if (stepTimer) stepTimer->Start();
}

void QMSDK::OnPause(bool paused) {
    EventDispatcher::TriggerEvent(QMEventConst::EVENT_ON_APPLICATION_PAUSE, paused);
}

void QMSDK::OnDestroy() {
    // The timers can be null here: each is made only on its own path. A login in flight is not
    // stopped; its callback finds the Ref empty and answers the callers with a failure.
    for (std::shared_ptr<Timer>* timer : {&stepTimer, &reviveTimer, &normalRedTimer})
        if (*timer) (*timer)->Destroy();
}

// Runs on the 5-second step timer, so the day change is noticed at the next check and not at
// midnight exactly.
void QMSDK::EachSeconds() {
    if (TimeUtil::IsNextDay()) EventDispatcher::TriggerEvent(QMEventConst::EVENT_DAY_CHANGED);
}

// With a stored record the callback runs before Init returns and no click is tracked; otherwise it
// runs when the login answers. Callers must cope with both.
void QMSDK::Init(LoginComplete loginComplete) {
    if (QMGlobalData::userInfo) {
        if (loginComplete) loginComplete(true, QMGlobalData::userInfo);
        return;
    }
    QM::Track("login_guestlogin_click");
    // One login at a time: a call while it runs waits for its outcome, and the post-login steps (or the
    // retry) run once for it.
    if (loginComplete) pendingLogins->push_back(std::move(loginComplete));
    // The caller is already in the queue at this point, so returning here loses nothing.
    if (loginPending) return;
    loginPending = true;
    engine::Ref<QMSDK> self(this);
    // The callback owns a share of the queue, so the waiting callers can be reached even after the
    // behaviour is destroyed.
    Net::Init([self, waiting = pendingLogins](bool success, std::shared_ptr<UserInfo> user) {
        std::vector<LoginComplete> callers;
        // The queue is emptied before a caller runs, so a caller that calls Init again joins a
        // fresh queue and does not change the list being walked.
        callers.swap(*waiting);
        QMSDK* sdk = self.Get();
        if (!sdk) {
            // The behaviour is gone: its callers still get their answer.
            for (LoginComplete& caller : callers) caller(false, nullptr);
            return;
        }
        // Cleared before the callers are answered: after a failure, one of them may start a new
        // login from its own callback.
        sdk->loginPending = false;
        // Capturing the local list by reference holds only because OnLoginDone calls this before
        // it returns and never stores it.
        sdk->OnLoginDone(success, user, [&callers](bool ok, std::shared_ptr<UserInfo> record) {
            for (LoginComplete& caller : callers) caller(ok, record);
        });
    });
}

void QMSDK::OnLoginDone(bool success, const std::shared_ptr<UserInfo>& user,
                        const LoginComplete& loginComplete) {
    if (success && user) {
        QM::Track("login_guestlogin_success");
        // A login that finished while an earlier one was stored keeps the stored record.
        if (!QMGlobalData::userInfo) QMGlobalData::userInfo = user;
        // The post-login steps run before the callback, so the caller finds balances and
        // isLoginFinished already set.
        PostLogin(QMGlobalData::userInfo);
        if (loginComplete) loginComplete(true, QMGlobalData::userInfo);
        return;
    }
    // A success without a record has nothing to store, so it goes on into the failure path below.
    if (success) engine::Log::Error("QMSDK.Init: login answered without a user record");
    if (autoLogin) {
        // The timer's existence marks the retry as used. The first failure creates it and Revive
        // logs in again after ten seconds; a second failure finds it set and only destroys it. It
        // is never set back to null, so one behaviour retries once.
        if (!reviveTimer) {
            engine::Ref<QMSDK> self(this);
            reviveTimer = Timer::Create(
                10, 1,
                [self] {
                    if (QMSDK* sdk = self.Get()) sdk->Revive();
                },
                true);
            if (reviveTimer) reviveTimer->Start();
        } else {
            // The one retry is spent.
            reviveTimer->Destroy();
        }
    }
    QM::Track("login_guestlogin_fail");
    if (loginComplete) loginComplete(false, nullptr);
}

void QMSDK::PostLogin(const std::shared_ptr<UserInfo>& user) {
    // Entries apply in list order. The coin setter also overwrites moneyAmount, so for type 0 with
    // 25000 followed by type 8 with 3 the money goes to 2.5 and then to 3. Type 8 writes the field
    // directly and raises no balance event.
    for (const BalanceInfo& balance : user->balanceInfos) {
        if (balance.awardType == 0) {
            QMGlobalData::coinAmount(balance.amount);
        } else if (balance.awardType == 8) {
            QMGlobalData::moneyAmount = balance.amount;
        }
    }
    BalanceSink::Push(user->balanceInfos);

    FetchWithdrawList();
    std::shared_ptr<QMTemplateConfig> templates = QMTemplateConfig::Instance();
    if (templates) {
        if (templates->randomRedPreload) FetchBubbleInfo();
        // The register award is asked for only when both balances are zero, so this must come
        // after the loop that stores them.
        if (templates->registerAwardEnable && QMGlobalData::coinAmount() == 0 &&
            QMGlobalData::moneyAmount == 0)
            FetchRegisterAwardInfo();
        if (!templates->turntableVideoId.empty()) FetchTurntableInfo();
    }
    try {
        TimeUtil::SetServerTime(user->loginTimeStamp);
    } catch (const std::exception& e) {
        // An unreadable server time keeps the clock as it was.
        engine::Log::Error(std::string("QMSDK: server time not set: ") + e.what());
    }
    QMCdRedManager::Init();
    // Set before the event, so its listeners already see the login as finished.
    isLoginFinished = true;
    EventDispatcher::TriggerEvent(QMEventConst::EVENT_LOGIN_SUCCESS, user);
}

void QMSDK::Revive() {
    if (!Reachable()) return;
    if (reviveTimer) reviveTimer->Stop();
    // No callback is passed, because the callers of the failed login have had their answer.
    Init(nullptr);
}

void QMSDK::FetchWithdrawList() {
    OxaNet* account = OxaNet::Instance.Get();
    if (!account) return;
    // Captured by the callback, so that the answer is stored in the list of the type that was
    // asked for, even if the configuration changes meanwhile.
    const std::string paymentType = WithdrawPaymentType();
    account->FetchWithdrawList(
        paymentType,
        [paymentType](bool success, const std::vector<WithdrawData>& withdrawDatas) {
            // A failed answer keeps the tiers fetched earlier.
            if (!success) return;
            if (paymentType == "Zhifubao") {
                QMGlobalData::aliWithdrawDatas = withdrawDatas;
            } else {
                QMGlobalData::wxWithdrawDatas = withdrawDatas;
            }
        },
        "GOLD");
}

// Fetches one game's state into the given pointer. The callback keeps the address of `into` and
// may write to it after this method has returned, so only pass objects that live as long as the
// program, never a local.
void QMSDK::FetchGame(const char* gameCode, std::shared_ptr<GameData>& into) {
    GameNet* game = GameNet::Instance.Get();
    if (!game) return;
    std::shared_ptr<GameData>* target = &into; // a static of QMGlobalData
    game->FetchGameInfo(gameCode,
                        [target](bool success, const std::optional<std::string>&,
                                 const std::optional<std::string>&, std::shared_ptr<GameData> data) {
                            // A failure or an answer without data leaves the previous state in
                            // place.
                            if (success && data) *target = std::move(data);
                        });
}

void QMSDK::FetchBubbleInfo() { FetchGame(GameNet::GAME_CODE_RED_BUBBLE, QMGlobalData::bubbleData); }
void QMSDK::FetchRegisterAwardInfo() { FetchGame(GameNet::GAME_CODE_REGISTER, QMGlobalData::gameRegister); }
void QMSDK::FetchTurntableInfo() {
    FetchGame(GameNet::GAME_CODE_TURNTABLE_PLAY, QMGlobalData::turntableData);
}
void QMSDK::FetchPassRedInfo() { FetchGame(GameNet::GAME_CODE_RED_PASS, QMGlobalData::passData); }

void QMSDK::Track(const std::string& eventName, const std::string& dictKey, const std::string& dictValue) {
    EventTrackCategory::Track(eventName, TextDict{{dictKey, dictValue}});
}

// Succeeds only if both the login and the binding do. A failed binding is reported as a failed
// login, yet the user record stays stored, so the next call passes Init at once and goes straight
// to the binding.
void QMSDK::InitWithWX(LoginComplete loginComplete) {
    QM::Track("login_wechatlogin_click");
    engine::Ref<QMSDK> self(this);
    Init([self, loginComplete](bool success, std::shared_ptr<UserInfo> user) {
        engine::Log::Info(std::string("QMSDK.Init:") + (success ? "True" : "False"));
        QMSDK* sdk = self.Get();
        if (!success || !user || !sdk) {
            if (loginComplete) loginComplete(false, nullptr);
            return;
        }
        // Any value other than 0 counts as bound already; BindWX sets it to 1.
        if (user->thirdPartType != 0) {
            if (loginComplete) loginComplete(true, user);
            return;
        }
        engine::Log::Info("QMSDK.thirdPartType:" + std::to_string(user->thirdPartType));
        sdk->BindWX("login_wechatlogin", [user, loginComplete](bool bound, std::shared_ptr<WXUserInfo>) {
            if (!loginComplete) return;
            if (bound) {
                loginComplete(true, user);
            } else {
                loginComplete(false, nullptr);
            }
        });
    });
}

// Asks WeChat for a code, hands it to the account client and copies the answer's nickname and
// avatar into the user record. Every failure seen here goes through `fail`.
void QMSDK::BindWX(const std::string& target, BindWXComplete bindWXComplete) {
    engine::Log::Info("QMWx.BindWX:" + target);
    engine::Ref<QMSDK> self(this);
    // The failure event needs the behaviour, but the caller's callback does not, so it is answered
    // even when the behaviour is gone.
    auto fail = [self, target, bindWXComplete](const std::string& result) {
        if (QMSDK* sdk = self.Get()) sdk->Track(target + "_fail", "result", result);
        if (bindWXComplete) bindWXComplete(false, nullptr);
    };
    if (!QMGlobalData::userInfo) {
        // Nothing to bind the account to before a login.
        engine::Log::Warning("QMWx.BindWX: no user record");
        fail("2");
        return;
    }
    QMWx::SendAuth(
        [target, bindWXComplete, fail](const std::string& code) {
            engine::Log::Info("QMWx.SendAuth code received"); // the code itself is a secret
            OxaNet* account = OxaNet::Instance.Get();
            if (!account) {
                fail("2");
                return;
            }
            account->BindWXCode(code, [target, bindWXComplete, fail](bool success,
                                                                     std::shared_ptr<WXUserInfo> wx) {
                // The record is tested again because it was last checked before two asynchronous
                // steps.
                if (!success || !wx || !QMGlobalData::userInfo) {
                    fail("2");
                    engine::Log::Info("QMWx.BindWXCode Failure");
                    return;
                }
                engine::Log::Info("QMWx.BindWXCode");
                // The record is updated before the events are raised, so listeners that read it
                // see the new name, avatar and type.
                QMGlobalData::userInfo->nickname = wx->nickname;
                QMGlobalData::userInfo->avatar = wx->avatar;
                QMGlobalData::userInfo->thirdPartType = 1;
                EventDispatcher::TriggerEvent(QMEventConst::EVENT_THIRD_PART_TYPE_CHANGED, 1);
                EventDispatcher::TriggerEvent(QMEventConst::EVENT_WX_INFO_CHANGED, wx->nickname, wx->avatar);
                if (bindWXComplete) bindWXComplete(true, wx);
                engine::Log::Info("QMWx.BindWXCode Success");
                QM::Track(target + "_success");
                DailyTaskManager::GetInstance().CompleteStep(TaskType::BindingWX);
            });
        },
        [fail](const std::string& message) {
            engine::Log::Info("QMWx.SendAuth errorMsg:" + message);
            // A refusal by the user is tracked as "0", every other failure as "2".
            fail(message == "ERR_USER_CANCEL" || message == "ERR_AUTH_DENIED" ? "0" : "2");
        });
}

void QMSDK::startRedTimer() {
    // A running wait is dropped, so repeated calls restart the interval and leave one timer.
    if (normalRedTimer) {
        normalRedTimer->Destroy();
        normalRedTimer.reset();
    }
    // Stays 0 without level-pass settings, which allows the envelope at once through the check
    // below.
    float interval = 0;
    std::shared_ptr<GameData> pass = QMGlobalData::passData;
    if (pass && pass->extensions && pass->extensions->gameRedEnvelope) {
        const auto& red = *pass->extensions->gameRedEnvelope;
        engine::Runtime* rt = engine::Runtime::Current();
        const bool waiting = rt && rt->Prefs().GetInt(kWaitRedKey, 0) == 1;
        interval = static_cast<float>(waiting ? red.unclaimedInterval : red.normalInterval);
    }
    auto allow = [] {
        QMGlobalData::canShowNormalRed = true;
        engine::Log::Info("吉时已到，可以触发红包");
    };
    // An interval under one second needs no timer: 0 allows the envelope before this method
    // returns, while 30 does so after thirty seconds.
    if (interval < 1) {
        allow();
        return;
    }
    normalRedTimer = Timer::Create(interval, 1, allow, true);
    if (normalRedTimer) normalRedTimer->Start();
}

} // namespace QM
