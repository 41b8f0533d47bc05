#pragma once
// The game's one entry to advertisements. Game code names the place that wants an ad (an ad site for a
// rewarded video, a pop-up kind for a native ad view); this service turns it into the placement name the
// ad bridge and the app's Java side know, and shows the ad through the bridge. Every reward of a rewarded
// video is counted for the task list (message 137, task kind `video`) before the caller's reward action
// runs. The placement names are the contract with the ad configuration outside the program.
//
// Without the bridge's component (the bridge not brought up) a show fails at once, as off the phone;
// dismissing does nothing. Main thread only; holds no state.
#include "framework/Singleton.h"
#include "sdk/ads/ADDelegate.h"

#include <string>

namespace Parlor {

class AdMgr : public Singleton<AdMgr> {
  public:
    // Ad sites of rewarded videos.
    enum class Adsite : int {
        Null = 0,
        catCoin = 1,
        compoundUp = 2,
        compoundRed = 3,
        turntable = 4,
        doubleReward = 5,
        bubble = 6,
        popRed = 7,
        GuidePanel = 8,
        TaskPanel = 9,
    };

    // Pop-up kinds that carry a native ad view.
    enum class MixtureType : int {
        TaskAwardPanel = 0,
        PopupPanel = 1,
        PopupADCommonPanel = 2,
        PopupCashPanel = 3,
        PopupCatPanel = 4,
        PopupFreeUPPanel = 5,
        StrategyPanel = 6,
        UnlockPanel = 7,
        GameTurnTablePanel = 8,
        GameTurnTableCashPanel = 9,
        CheckTheRewardPanel = 10,
        WithdrawPanel = 11,
        SignInPanel = 12,
        TaskPanel = 13,
    };

    // Placement names of the rewarded videos.
    static constexpr const char* catCoin = "猫币奖励";
    static constexpr const char* compound = "合成跳级";
    static constexpr const char* compoundRed = "合成红包";
    static constexpr const char* turntable = "红包抽奖";
    static constexpr const char* doubleReward = "任务奖励翻倍";
    static constexpr const char* bubbleRed = "气泡红包";
    static constexpr const char* popRed = "弹窗红包";
    static constexpr const char* Default = "默认配置";
    static constexpr const char* TaskPanel = "任务界面";
    static constexpr const char* GuidePanel = "图鉴界面";

    // The banner the bridge is asked for (it has none and fails at once).
    static constexpr const char* kBannerId = "block_refresh";
    // Room left under a native ad view: it is placed at the screen height in pixels minus this.
    static constexpr float kMixtureViewGap = 500;

    AdMgr() = default;
    // Nothing to do: called at game creation so that the service exists from the start.
    void Init() {}

    // A rewarded video of the site's placement ("默认配置" for a site outside the table). The show, fail
    // and hide callbacks go to the bridge unchanged; a reward first sends message 137 with the task kind
    // `video`, then runs didReward with the ad id. Any callback may be empty.
    void ShowMixtureAd(Adsite adsite, Vel::Lumo::ADDelegate::DidShow didShow,
                       Vel::Lumo::ADDelegate::DidFail didFail, Vel::Lumo::ADDelegate::DidReward didReward,
                       Vel::Lumo::ADDelegate::DidHide didHide);

    // The native ad view of the pop-up kind's placement, at the screen height in pixels minus 500 and
    // with `YPoint` as its maximum height; `With` is not used. No click callback.
    void ShowMixtureView(MixtureType type, float With, float YPoint,
                         Vel::Lumo::ADDelegate::DidShow didShow = {},
                         Vel::Lumo::ADDelegate::DidFail didFail = {},
                         Vel::Lumo::ADDelegate::DidHide didHide = {});
    // The placement name of a pop-up kind ("默认_原生" for a kind outside the table).
    std::string GetMixtureName(MixtureType type) const;
    // Closes the native ad view of the pop-up kind's placement.
    void DismissMixtureView(MixtureType type);

    // The bridge's banner "block_refresh" at height 0 and position 0; the arguments are not used.
    void ShowBanner(Adsite adsite, float Height, float YPoint, Vel::Lumo::ADDelegate::DidShow didShow,
                    Vel::Lumo::ADDelegate::DidFail didFail, Vel::Lumo::ADDelegate::DidHide didHide);
    // Does nothing.
    void DismissBanner(Adsite adsite);
    // A native ad view under the rewarded-video placement of sites 2 to 7 ("猫币奖励" for any other
    // site), with `With` as its vertical position and `YPoint` as its maximum height.
    void ShowMixtureBlackView(Adsite adsite, float With, float YPoint, Vel::Lumo::ADDelegate::DidShow didShow,
                              Vel::Lumo::ADDelegate::DidFail didFail, Vel::Lumo::ADDelegate::DidHide didHide);
};

} // namespace Parlor
