#pragma once
// The ad bridge's app-wall component. The Java side offers no app wall: a request stores its callbacks
// and fails at once.
#include "engine/core/Component.h"
#include "sdk/ads/ADDelegate.h"

#include <string>

namespace Vel::Lumo {

class AppWallAd : public engine::Component {
    ENGINE_COMPONENT(AppWallAd)

  public:
    // Replaces the four app-wall callbacks, then runs didFail(adId).
    void showAppWall(const std::string& adId, double rewardAmount, const std::string& title,
                     ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                     ADDelegate::DidReward didReward, ADDelegate::DidHide didHide);
};

} // namespace Vel::Lumo
