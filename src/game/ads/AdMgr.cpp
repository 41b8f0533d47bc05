/*
 * Maps an ad site or pop-up kind to a placement name and passes it, with the caller's callbacks,
 * to a component of the ad bridge. The show methods share one pattern: settle the id, fetch the
 * component from SdkMgr, and on a null pointer call didFail, if set, and return. That didFail runs
 * before the show method itself returns, so callers must be ready for it during the call.
 * Otherwise the callbacks are moved into the bridge; only the rewarded video wraps one of them.
 */
#include "game/ads/AdMgr.h"

#include "engine/platform/Screen.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "game/money/TaskType.h"
#include "sdk/ads/BannerAd.h"
#include "sdk/ads/MixtureAd.h"
#include "sdk/ads/MixtureView.h"
#include "sdk/ads/SdkMgr.h"

#include <utility>

namespace Parlor {

namespace {

using Vel::Lumo::ADDelegate;
using Vel::Lumo::SdkMgr;

// The switch has no default label, so compilers that warn about unhandled enumerators can point
// out a newly added site. Null and out-of-range values leave the switch and get the default
// placement.
const char* AdsiteName(AdMgr::Adsite adsite) {
    using S = AdMgr::Adsite;
    switch (adsite) {
    case S::catCoin:
        return AdMgr::catCoin;
    case S::compoundUp:
        return AdMgr::compound;
    case S::compoundRed:
        return AdMgr::compoundRed;
    case S::turntable:
        return AdMgr::turntable;
    case S::doubleReward:
        return AdMgr::doubleReward;
    case S::bubble:
        return AdMgr::bubbleRed;
    case S::popRed:
        return AdMgr::popRed;
    case S::GuidePanel:
        return AdMgr::GuidePanel;
    case S::TaskPanel:
        return AdMgr::TaskPanel;
    case S::Null:
        break;
    }
    return AdMgr::Default;
}

// The rewarded-video placement a black native view borrows: sites 2 to 7 their own, others the cat coin's.
const char* BlackViewName(AdMgr::Adsite adsite) {
    // The range test relies on the enumerators' numbers, so renumbering Adsite changes the result.
    // For example, turntable (4) keeps "红包抽奖", while GuidePanel (8) gets "猫币奖励" although
    // AdsiteName has a name for it.
    const int site = static_cast<int>(adsite);
    return site >= 2 && site <= 7 ? AdsiteName(adsite) : AdMgr::catCoin;
}

// Called only from the reward wrapper in ShowMixtureAd, so a video that is shown or closed without
// a reward is not counted.
void CountWatchedVideo() {
    Notification n(LanternEvent::FulfilTask);
    n.SetItem("TaskType", MoneySystem::TaskType::video);
    n.Send();
}

} // namespace

void AdMgr::ShowMixtureAd(Adsite adsite, ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                          ADDelegate::DidReward didReward, ADDelegate::DidHide didHide) {
    const std::string adId = AdsiteName(adsite);
    Vel::Lumo::MixtureAd* ad = SdkMgr::MixtureAd.Get();
    if (!ad) {
        if (didFail) didFail(adId);
        return;
    }
    // The wrapper is passed even when didReward is empty, so the video still counts; the inner
    // test keeps an empty callback from being called. It owns the moved callback and does not
    // capture this.
    auto reward = [didReward = std::move(didReward)](const std::string& id) {
        CountWatchedVideo();
        if (didReward) didReward(id);
    };
    ad->ShowMixtureAd(adId, std::move(didShow), std::move(didFail), std::move(reward), std::move(didHide));
}

void AdMgr::ShowMixtureView(MixtureType type, float /*With*/, float YPoint, ADDelegate::DidShow didShow,
                            ADDelegate::DidFail didFail, ADDelegate::DidHide didHide) {
    const std::string adId = GetMixtureName(type);
    Vel::Lumo::MixtureView* view = SdkMgr::MixtureView.Get();
    if (!view) {
        if (didFail) didFail(adId);
        return;
    }
    // Despite the bridge's parameter name, the position is in pixels.
    const float yPoint = static_cast<float>(engine::ScreenOf(*view).height) - kMixtureViewGap;
    // Two names differ only in case: yPoint is the position computed above, YPoint the caller's
    // maximum height. On a screen 1920 pixels high, yPoint is 1920 - 500 = 1420.
    view->ShowMixtureView(adId, yPoint, YPoint, std::move(didShow), std::move(didFail), std::move(didHide),
                          nullptr);
}

std::string AdMgr::GetMixtureName(MixtureType type) const {
    using M = MixtureType;
    switch (type) {
    case M::TaskAwardPanel:
        return "任务奖励选择_原生";
    case M::PopupPanel:
        return "奖励获得_原生";
    case M::PopupADCommonPanel:
        return "弹窗红包界面_原生";
    case M::PopupCashPanel:
        return "获得抽奖卷_原生";
    case M::PopupCatPanel:
        return "获得猫币_原生";
    case M::PopupFreeUPPanel:
        return "免费升级_原生";
    case M::StrategyPanel:
        return "答题_原生";
    case M::UnlockPanel:
        return "升级解锁_原生";
    case M::GameTurnTablePanel:
        return "红包抽奖_原生";
    case M::GameTurnTableCashPanel:
        return "现金抽奖_原生";
    case M::CheckTheRewardPanel:
        return "查看奖励_原生";
    case M::WithdrawPanel:
        return "提现_原生";
    case M::SignInPanel:
        return "打卡_原生";
    case M::TaskPanel:
        return "任务_原生";
    }
    return "默认_原生";
}

// The name is derived again from the type, so callers must pass the same kind they gave
// ShowMixtureView.
void AdMgr::DismissMixtureView(MixtureType type) {
    if (Vel::Lumo::MixtureView* view = SdkMgr::MixtureView.Get())
        view->DismissMixtureView(GetMixtureName(type));
}

void AdMgr::ShowBanner(Adsite /*adsite*/, float /*Height*/, float /*YPoint*/, ADDelegate::DidShow didShow,
                       ADDelegate::DidFail didFail, ADDelegate::DidHide didHide) {
    Vel::Lumo::BannerAd* banner = SdkMgr::BannerAd.Get();
    if (!banner) {
        if (didFail) didFail(kBannerId);
        return;
    }
    banner->ShowBanner(kBannerId, 0, 0, std::move(didShow), std::move(didFail), std::move(didHide));
}

void AdMgr::DismissBanner(Adsite /*adsite*/) {}

void AdMgr::ShowMixtureBlackView(Adsite adsite, float With, float YPoint, ADDelegate::DidShow didShow,
                                 ADDelegate::DidFail didFail, ADDelegate::DidHide didHide) {
    const std::string adId = BlackViewName(adsite);
    Vel::Lumo::MixtureView* view = SdkMgr::MixtureView.Get();
    if (!view) {
        if (didFail) didFail(adId);
        return;
    }
    // Unlike in ShowMixtureView, the position is the caller's own value, with no screen height or
    // gap applied: 300 arrives as 300.
    view->ShowMixtureView(adId, With, YPoint, std::move(didShow), std::move(didFail), std::move(didHide),
                          nullptr);
}

} // namespace Parlor
