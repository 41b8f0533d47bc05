#pragma once
// The ad bridge's banner component. The Java side offers no banner: a request stores its callbacks in
// the native-view callbacks of its ad id and fails at once.
#include "engine/core/Component.h"
#include "sdk/ads/ADDelegate.h"

#include <string>

namespace Vel::Lumo {

class BannerAd : public engine::Component {
    ENGINE_COMPONENT(BannerAd)

  public:
    // Replaces the show, fail and hide callbacks of the ad id's native view, then runs didFail(adId).
    void ShowBanner(const std::string& adId, float heightPercent, float yPointPercent,
                    ADDelegate::DidShow didShow, ADDelegate::DidFail didFail, ADDelegate::DidHide didHide);
    // Does nothing.
    void DismissBanner(const std::string& adId);
};

} // namespace Vel::Lumo
