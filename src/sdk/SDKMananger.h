#pragma once
// The game-facing entry of the SDK. Its two Track operations are how the game's own code sends analytics
// to the Java side; Track(key) also hands the key to the key sink, which the game object installs to
// remember the last key for the main screen (the SDK cannot reach the game itself). Without a sink the
// event still goes out.
//
// Beside them: Init, which subscribes to three SDK events and, at every login success, asks the servers
// for the "Sign" bubble game and a set of strategies and sets the advertisement switches from
// "function-switch"; and thin wrappers over SDK features (countdown, pass and bubble red envelopes, the
// lucky wheel, the withdrawal page, native and rewarded ads, the two logins). Nothing in the game calls
// Init or the wrappers yet. No state besides the key sink; main thread only.
#include "engine/core/Math.h"
#include "framework/Singleton.h"
#include "sdk/ADLifeDelegate.h"
#include "sdk/ads/ADDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace QM {
struct UserInfo;
}

class SDKMananger : public Singleton<SDKMananger> {
  public:
    // Receives every key sent through Track(key).
    using KeySink = std::function<void(const std::string& key)>;
    // The login kind (1 guest, 2 WeChat) and whether it succeeded.
    using LoginCallback = std::function<void(int kind, bool success)>;
    using Callback = std::function<void()>;

    // The strategies asked after a login whose answers are not used, in the order asked.
    static constexpr const char* kControlStrategies[] = {"Bubble_Reward_Control", "Eliminate_Score_Control",
                                                         "Block_Form_Control", "Manual_Setting"};
    static constexpr const char* kFunctionSwitch = "function-switch";
    static constexpr const char* kClientSolution = "ClientSolution";
    static constexpr const char* kOutAppController = "outAppController";
    // The custom bubble game of the sign-in reward ("GameBubble__Sign" on the server).
    static constexpr const char* kSignGame = "Sign";
    // Preference key of the new-player reward marker.
    static constexpr const char* kNewGameKey = "NewGame";

    SDKMananger() = default;

    // Replaces the key sink (null removes it).
    static void SetKeySink(KeySink sink);

    // Hands `key` to the key sink, logs "埋点：" + key and sends the event `key` without parameters.
    void Track(const std::string& key);
    // Sends the event `key` with one parameter named `key` whose value is `count`; nothing else.
    void Track(const std::string& key, const std::string& count);

    // Registers the listeners of events 1006, 1003 and 1002; the one of 1003 runs the post-login step.
    // Each call registers them once more.
    void Init();

    // Countdown envelopes "PopUp" (auto) and "CountDown" (fixed).
    void AddAutoRedEvent(Callback getRewardSuccessCb, Callback countDownfinishCb);
    void AddFixRedEvent(Callback countDownfinishCb, std::function<void(int)> countDownCb,
                        Callback getRewardSuccessCb, Callback faild);
    void CdRedManagerView();
    void ShowAutoRed();
    void ShowFixRed();
    void ShowAutoRedTrigger();

    // The level-pass envelope; its closing step ends with the toast "再过1关可获得过关红包".
    void OpenPassRedAd();
    // The bubble envelope at a world position, and its view when one exists.
    void OpenBubbleRedAd(engine::Vec3 worldPosition);
    void MoveBubbleRed(engine::Vec3 worldPosition, float duration);
    void HideBubbleRed();
    bool IsOpenedBubbleRed();

    // The network reachability: 0 none, 1 carrier data, 2 local network (0 without a runtime).
    int NetWork();
    // The withdrawal page, entered from "other".
    void OpenWithdrawEntranceView();
    // Claims the "Sign" game; `callback` runs on success only.
    void GetSingAward(Callback callback);

    // The native ad view `adName` at yPointPercent with no maximum height (withPercent is not used); the
    // caller's callbacks run after the facade's log lines.
    void ShowMixtureView(const std::string& adName, float withPercent, float yPointPercent,
                         Vel::Lumo::ADDelegate::DidShow didShow, Vel::Lumo::ADDelegate::DidFail didFail,
                         Vel::Lumo::ADDelegate::DidHide didHide);
    void DismissMixtureView(const std::string& adName);
    // A rewarded video with the loading overlay; the block tools' ad ids track their show (once per
    // video) and failure events.
    void ShowMixtureAd(const std::string& adName);

    // Stores "NewGame" under the key "NewGame" when it is absent.
    void NewRewardView();
    // The guest and the WeChat login of the SDK entry; without an entry the callback hears a failure.
    void VisitorLogin(LoginCallback loginCallback);
    void WeiXinLogin(LoginCallback loginCallback);
    // The SDK lucky wheel; a failure shows `tips` as a toast when given.
    void ShowTurnTable(const std::optional<std::string>& tips);

  private:
    void OnMoneyChanged(const float& money);
    void OnLoginSuccess(const std::shared_ptr<QM::UserInfo>& user);
    void OnWxInfoChanged(const std::string& nickname, const std::string& avatar);

    static KeySink& Sink();
};
