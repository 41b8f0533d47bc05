/*
 * Gives the game one entry to the SDK: logins, analytics, red envelopes, ads and the reward views.
 * Init subscribes to the SDK's events; a successful login then leads to OnLoginSuccess, which
 * requests the Sign game and the strategies, and the "function-switch" answer sets the switches in
 * QMGlobalData through ApplySwitch. The other methods mostly pass a call on to the SDK's classes
 * and adapt the callbacks. Clients and views are looked up on each call, and a missing one is
 * skipped, logged or answered as a failure.
 */
#include "sdk/SDKMananger.h"

#include "engine/core/Runtime.h"
#include "engine/io/Preferences.h"
#include "engine/platform/Log.h"
#include "engine/platform/Network.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/QMSDK.h"
#include "sdk/QMWithdrawEntranceView.h"
#include "sdk/RedPackDelegate.h"
#include "sdk/TurntableLifeDelegate.h"
#include "sdk/ads/EventTrackCategory.h"
#include "sdk/ads/MixtureView.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/Utils.h"
#include "sdk/ads/VELCategory.h"
#include "sdk/core/EventCallback.h"
#include "sdk/core/EventDispatcher.h"
#include "sdk/core/QMEventConst.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/GameNetCategory.h"
#include "sdk/net/StrategyNet.h"
#include "sdk/rewards/QMBubbleRedView.h"
#include "sdk/rewards/QMPassRedView.h"
#include "sdk/rewards/QMTurntableView.h"
#include "sdk/ui/QMToastView.h"

#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The envelope ids. The same id must be used to register a listener and to open the envelope, or
// the listener hears nothing of it.
constexpr const char* kAutoRedId = "PopUp";
constexpr const char* kFixRedId = "CountDown";

// The text as a whole decimal number (an optional minus sign and digits only).
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // Parsing has to reach the end of the text: "12" gives 12, while "12a", "1.0", "+1", " 1" and
    // a number too large for int give nothing.
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

const char* BoolText(bool flag) { return flag ? "True" : "False"; }

std::string ReasonName(int reason) {
    return QM::QMRedDismissReasonName(static_cast<QM::QMRedDismissReason>(reason));
}

// The analytics keys of the block tools' rewarded videos: shown, failed.
struct VideoKeys {
    const char* shown;
    const char* failed;
};

// Ads with other names give no keys, and their videos are then only logged.
std::optional<VideoKeys> VideoKeysOf(const std::string& adName) {
    if (adName == "block_refresh") return VideoKeys{"Refresh_Tool_Video_Suc", "Refresh_Tool_Video_Failed"};
    if (adName == "block_hammer") return VideoKeys{"Hammer_Tool_Video_Suc", "Hammer_Tool_Video_Failed"};
    if (adName == "block_colorchange") return VideoKeys{"Change_Tool_Video_Suc", "Change_Tool_Video_Failed"};
    return std::nullopt;
}

// Sets one switch of the "function-switch" answer and logs it; a value that is not a whole number leaves
// the switch as it is.
void ApplySwitch(const QM::StrategyVar& var) {
    bool* flag = nullptr;
    const char* label = nullptr;
    if (var.var_key == "ad") {
        flag = &QM::QMGlobalData::isOpenAd;
        label = "isOpenAd";
    } else if (var.var_key == "wz") {
        flag = &QM::QMGlobalData::isOpenWz;
        label = "isOpenWz";
    } else if (var.var_key == "reward_ad_tips") {
        flag = &QM::QMGlobalData::isOpenRewardTip;
        label = "isOpenRewardTip";
    } else if (var.var_key == "reward_ad_close") {
        flag = &QM::QMGlobalData::isOpenRewardCloseBtn;
        label = "isOpenRewardCloseBtn";
    } else {
        // Variables with other keys are ignored without a log line.
        return;
    }
    // Only 1 turns a switch on: "1" gives true, "0", "2" and "-1" give false, and "" or "on" leave
    // it unchanged with a warning.
    std::optional<int> value = WholeNumber(var.var_value);
    if (!value) {
        engine::Log::Warning(std::string("function-switch: ") + var.var_key +
                             " is not a whole number; the switch stays " + BoolText(*flag));
        return;
    }
    *flag = *value == 1;
    // The ad switch is the one that also acts at once, even if its value did not change; the
    // others are only stored.
    if (flag == &QM::QMGlobalData::isOpenAd) {
        if (*flag) {
            Vel::Lumo::Utils::OpenAd();
        } else {
            Vel::Lumo::Utils::CloseAd();
        }
    }
    engine::Log::Info(std::string(label) + "----------------------" + BoolText(*flag));
}

// One of the SDK entry's logins, answering `loginCallback` with its kind; without an entry it fails.
void Login(int kind, void (QM::QMSDK::*login)(QM::QMSDK::LoginComplete),
           SDKMananger::LoginCallback loginCallback) {
    // Takes the login as a member pointer, so Init and InitWithWX share the lookup and the failure
    // answer. The kind is handed back to let one callback serve both logins.
    QM::QMSDK* sdk = QM::QMSDK::Instance.Get();
    if (!sdk) {
        engine::Log::Warning("SDKMananger: no SDK entry; login " + std::to_string(kind) + " fails");
        if (loginCallback) loginCallback(kind, false);
        return;
    }
    (sdk->*login)([kind, done = std::move(loginCallback)](bool success, std::shared_ptr<QM::UserInfo>) {
        if (done) done(kind, success);
    });
}

} // namespace

SDKMananger::KeySink& SDKMananger::Sink() {
    // Created on first use, so a sink can be set from another file's static initialisation.
    static KeySink sink;
    return sink;
}

void SDKMananger::SetKeySink(KeySink sink) { Sink() = std::move(sink); }

// The sink gets the key before the log and the tracker do. The overload with a count does not call
// the sink.
void SDKMananger::Track(const std::string& key) {
    // A copy, so that a sink that replaces itself does not run on a destroyed function.
    if (KeySink sink = Sink()) sink(key);
    engine::Log::Info("埋点：" + key);
    QM::EventTrackCategory::Track(Vel::Lumo::SdkMgr::EventTracker.Get(), key);
}

// The key serves as both the event name and the parameter name: "level" with "3" is sent as event
// "level" with level = 3.
void SDKMananger::Track(const std::string& key, const std::string& count) {
    QM::EventTrackCategory::Track(Vel::Lumo::SdkMgr::EventTracker.Get(), key, QM::TextDict{{key, count}});
}

// Only subscribes; it does not check whether a login has already succeeded. The template arguments
// name the types each event is raised with: a float, the user record, and two strings.
void SDKMananger::Init() {
    using QM::EventDispatcher;
    using QM::QMEventConst;
    EventDispatcher::AddEventListener(
        QMEventConst::EVENT_BALANCE_MOMEY_CHANGED,
        QM::EventCallback<float>::OfAddress(this, &SDKMananger::OnMoneyChanged));
    EventDispatcher::AddEventListener(
        QMEventConst::EVENT_LOGIN_SUCCESS,
        QM::EventCallback<std::shared_ptr<QM::UserInfo>>::OfAddress(this, &SDKMananger::OnLoginSuccess));
    EventDispatcher::AddEventListener(
        QMEventConst::EVENT_WX_INFO_CHANGED,
        QM::EventCallback<std::string, std::string>::OfAddress(this, &SDKMananger::OnWxInfoChanged));
}

// Does nothing with the new balance; it and OnWxInfoChanged only fill the subscriptions made in
// Init.
void SDKMananger::OnMoneyChanged(const float&) {}

void SDKMananger::OnWxInfoChanged(const std::string&, const std::string&) {}

void SDKMananger::OnLoginSuccess(const std::shared_ptr<QM::UserInfo>&) {
    // The Sign answer is only logged here; the award itself is claimed in GetSingAward.
    if (QM::GameNet* game = QM::GameNet::Instance.Get()) {
        QM::GameNetCategory::FetchCustomGameInfo(
            *game, kSignGame,
            [](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
               std::shared_ptr<QM::GameRedBubble> record) {
                if (success && record)
                    engine::Log::Info("Sign dailyEnvelopeMax:" + std::to_string(record->dailyEnvelopeMax));
            });
    } else {
        engine::Log::Warning("SDKMananger: no game client; the Sign game is not asked for");
    }

    QM::StrategyNet* strategy = QM::StrategyNet::Instance.Get();
    if (strategy) {
        for (const char* name : kControlStrategies) {
            engine::Log::Info(std::string("获取 ") + name);
            // The answers to these requests are dropped.
            strategy->FetchStrategy(name, std::nullopt, [](bool, const std::vector<QM::StrategyItem>&) {});
        }
    }

    // Ads are opened before the switches are asked for, so they start open and a "function-switch"
    // answer can still close them. Moved below that request, this call could come after the answer
    // and open them again.
    Vel::Lumo::Utils::OpenAd();

    if (!strategy) {
        // As after a failed answer: the switches keep their values and count as answered.
        engine::Log::Warning("SDKMananger: no strategy client; the switches keep their values");
        QM::QMGlobalData::isSwitch = true;
        return;
    }
    // isSwitch is set after the variables are applied, so code that waits for it reads the final
    // values. It is also set after a failed answer, so such a wait ends either way.
    strategy->FetchStrategy(kFunctionSwitch, std::nullopt,
                            [](bool success, const std::vector<QM::StrategyItem>& items) {
                                if (success) {
                                    for (const QM::StrategyItem& item : items)
                                        for (const QM::StrategyVar& var : item.variables) ApplySwitch(var);
                                }
                                QM::QMGlobalData::isSwitch = true;
                            });
    // Logs the plan code and changes no state.
    strategy->FetchStrategy(kClientSolution, std::nullopt,
                            [](bool success, const std::vector<QM::StrategyItem>& items) {
                                if (!success) return;
                                for (const QM::StrategyItem& item : items)
                                    for (const QM::StrategyVar& var : item.variables)
                                        if (var.var_key == "PlanCode")
                                            engine::Log::Info("------------PlanCode：" + var.var_value);
                            });
    strategy->FetchStrategy(kOutAppController, std::nullopt,
                            [](bool success, const std::vector<QM::StrategyItem>& items) {
                                if (!success) return;
                                for (const QM::StrategyItem& item : items)
                                    engine::Log::Info(item.business_code + "......请求成功！");
                            });
}

// Argument order matters: the two-argument RedPackDelegate takes the reward callback first, the
// four-argument one used by AddFixRedEvent takes the end of the countdown first. This listener has
// no failure callback, so a refused opening passes silently.
void SDKMananger::AddAutoRedEvent(Callback getRewardSuccessCb, Callback countDownfinishCb) {
    QM::QMCdRedManager::AddDelegate(
        kAutoRedId,
        std::make_shared<RedPackDelegate>(std::move(getRewardSuccessCb), std::move(countDownfinishCb)));
}

// A refused ShowFixRed reaches `faild`, without its reason.
void SDKMananger::AddFixRedEvent(Callback countDownfinishCb, std::function<void(int)> countDownCb,
                                 Callback getRewardSuccessCb, Callback faild) {
    QM::QMCdRedManager::AddDelegate(
        kFixRedId, std::make_shared<RedPackDelegate>(std::move(countDownfinishCb), std::move(countDownCb),
                                                     std::move(getRewardSuccessCb), std::move(faild)));
}

// Starts the envelope without a listener; AddFixRedEvent registers one separately.
void SDKMananger::CdRedManagerView() { QM::QMCdRedManager::StartCd(kFixRedId, nullptr); }

void SDKMananger::ShowAutoRed() { QM::QMCdRedManager::ShowAutoRed(kAutoRedId); }

void SDKMananger::ShowFixRed() { QM::QMCdRedManager::ShowFixRed(kFixRedId); }

void SDKMananger::ShowAutoRedTrigger() { QM::QMCdRedManager::ShowAutoRedTrigger(kAutoRedId); }

// Only the last callback does something: it shows a toast whose text is fixed, so the "1" in it is
// not computed from the player's progress.
void SDKMananger::OpenPassRedAd() {
    QM::QMPassRedView::Triggered(
        std::make_shared<ADLifeDelegate>([](int) {}, [](int) {}, nullptr, nullptr,
                                         [] { QM::QMToastView::Show("再过1关可获得过关红包", false, 2); }));
}

// The callbacks only write to the log, so the game is not told when the bubble opens or closes.
void SDKMananger::OpenBubbleRedAd(engine::Vec3 worldPosition) {
    QM::QMBubbleRedView::Triggered(
        worldPosition, std::make_shared<ADLifeDelegate>(
                           [](int reason) { engine::Log::Info("OpenBubbleRedAd:" + ReasonName(reason)); },
                           [](int reason) { engine::Log::Info("CloseBubbleRedAd:" + ReasonName(reason)); },
                           [] {}, [] { engine::Log::Info("Click Bubble red"); }, nullptr));
}

void SDKMananger::MoveBubbleRed(engine::Vec3 worldPosition, float duration) {
    // Without a view the move is dropped and not kept for one that appears later.
    if (QM::QMBubbleRedView* view = QM::QMBubbleRedView::Instance()) view->Move(worldPosition, duration);
}

void SDKMananger::HideBubbleRed() {
    if (QM::QMBubbleRedView* view = QM::QMBubbleRedView::Instance()) view->Hide();
}

bool SDKMananger::IsOpenedBubbleRed() {
    QM::QMBubbleRedView* view = QM::QMBubbleRedView::Instance();
    // A view that exists but has no object, or an inactive one, counts as not open.
    return view && view->GetGameObject() && view->GetGameObject()->ActiveSelf();
}

int SDKMananger::NetWork() {
    engine::Runtime* rt = engine::Runtime::Current();
    // The network state as its number; without a running engine the result is 0.
    return rt ? static_cast<int>(rt->GetNetwork().Get()) : 0;
}

void SDKMananger::OpenWithdrawEntranceView() { QM::QMWithdrawEntranceView::Show("other"); }

// The callback runs only after a successful claim. A failure or a missing client gives the caller
// no answer, so nothing should wait on it.
void SDKMananger::GetSingAward(Callback callback) {
    QM::GameNet* game = QM::GameNet::Instance.Get();
    if (!game) {
        engine::Log::Warning("SDKMananger: no game client; the Sign award is not claimed");
        return;
    }
    QM::GameNetCategory::FetchCustomGameAward(
        *game, kSignGame,
        [done = std::move(callback)](bool success, const std::optional<std::string>&,
                                     const std::optional<std::string>&,
                                     std::shared_ptr<std::vector<QM::GameAward>>) {
            if (success && done) done();
        });
}

// The unnamed float is ignored; only the vertical position reaches the view. Each callback is
// wrapped to add a log line and to accept null.
void SDKMananger::ShowMixtureView(const std::string& adName, float, float yPointPercent,
                                  Vel::Lumo::ADDelegate::DidShow didShow,
                                  Vel::Lumo::ADDelegate::DidFail didFail,
                                  Vel::Lumo::ADDelegate::DidHide didHide) {
    engine::Log::Info("open信息流广告: " + adName);
    auto shown = [didShow = std::move(didShow)](const std::string& adId) {
        engine::Log::Info("展示成功");
        if (didShow) didShow(adId);
    };
    auto failed = [didFail = std::move(didFail)](const std::string& adId) {
        engine::Log::Info("展示失败");
        if (didFail) didFail(adId);
    };
    auto hidden = [didHide = std::move(didHide)](const std::string& adId) {
        engine::Log::Info("⼴告关闭");
        if (didHide) didHide(adId);
    };
    Vel::Lumo::MixtureView* view = Vel::Lumo::SdkMgr::MixtureView.Get();
    if (!view) {
        engine::Log::Warning("SDKMananger: no native-view component; " + adName + " is not shown");
        // The caller still gets its failure callback, here with the ad's name as the id, so it
        // need not check for the component itself. This has to run before `failed` is moved into
        // the call below.
        failed(adName);
        return;
    }
    view->ShowMixtureView(adName, yPointPercent, 0, std::move(shown), std::move(failed), std::move(hidden),
                          nullptr);
}

void SDKMananger::DismissMixtureView(const std::string& adName) {
    engine::Log::Info("close信息流广告: " + adName);
    if (Vel::Lumo::MixtureView* view = Vel::Lumo::SdkMgr::MixtureView.Get()) view->DismissMixtureView(adName);
}

void SDKMananger::ShowMixtureAd(const std::string& adName) {
    const std::optional<VideoKeys> keys = VideoKeysOf(adName);
    // The reward message runs the show callback a second time: the show is tracked once per video.
    auto tracked = std::make_shared<bool>(false);
    // The flag is held by shared pointer because the callback may be copied, and every copy must
    // see that the show was tracked. The callbacks can run later, so they reach the manager
    // through instance() and capture no pointer to it.
    QM::VELCategory::ShowMixtureAdByClient(
        Vel::Lumo::SdkMgr::MixtureAd.Get(), adName,
        [keys, tracked](const std::string& adId) {
            engine::Log::Info("展示成功:" + adId);
            if (keys && !*tracked) {
                *tracked = true;
                SDKMananger::instance().Track(keys->shown);
            }
        },
        [keys](const std::string&) {
            engine::Log::Info("展示失败");
            if (keys) SDKMananger::instance().Track(keys->failed);
        },
        [](const std::string&) { engine::Log::Info("激励回调"); },
        [](const std::string&) { engine::Log::Info("⼴告关闭"); }, nullptr, true, "");
}

void SDKMananger::NewRewardView() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return;
    // The key's presence is the mark and its value is just the key again. An existing entry is
    // left untouched, so repeated calls are harmless.
    if (!rt->Prefs().HasKey(kNewGameKey)) rt->Prefs().SetString(kNewGameKey, kNewGameKey);
}

// The callback receives 1 as the login kind, and 2 from WeiXinLogin.
void SDKMananger::VisitorLogin(LoginCallback loginCallback) {
    Login(1, &QM::QMSDK::Init, std::move(loginCallback));
}

void SDKMananger::WeiXinLogin(LoginCallback loginCallback) {
    Login(2, &QM::QMSDK::InitWithWX, std::move(loginCallback));
}

void SDKMananger::ShowTurnTable(const std::optional<std::string>& tips) {
    // The tip is copied into the callback, which can run after the caller's string is gone. No
    // value means no toast, but an empty string is still passed to the toast.
    QM::QMTurntableView::Show(std::make_shared<TurntableLifeDelegate>([](const std::string&, int) {},
                                                                      [tips] {
                                                                          if (tips)
                                                                              QM::QMToastView::Show(*tips,
                                                                                                    false, 2);
                                                                      }));
}
