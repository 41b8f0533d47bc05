/*
 * Answers an app-wall request with an immediate failure, after storing its callbacks in the
 * controller if there is one.
 */
#include "sdk/ads/AppWallAd.h"

#include "sdk/ads/ImpController.h"

#include <utility>

namespace Vel::Lumo {

using Native::ImpController;

void AppWallAd::showAppWall(const std::string& adId, double /*rewardAmount*/, const std::string& /*title*/,
                            ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                            ADDelegate::DidReward didReward, ADDelegate::DidHide didHide) {
    if (ImpController* controller = ImpController::Instance()) {
        // Copied, not moved like the others, because didFail is still called below and a
        // moved-from std::function may be empty.
        controller->wallDidFailDelegate = didFail;
        controller->wallDidShowDelegate = std::move(didShow);
        controller->wallDidRewardDelegate = std::move(didReward);
        controller->wallDidHideDelegate = std::move(didHide);
    }
    if (didFail) didFail(adId);
}

} // namespace Vel::Lumo
