#pragma once
// The ad bridge's rewarded-video component: preloads, shows and cancels rewarded ads through the Java ad
// class. Answers come back as callbacks (see ImpController.h for how they are kept).
#include "engine/core/Component.h"
#include "sdk/ads/ADDelegate.h"

#include <string>

namespace Vel::Lumo {

class MixtureAd : public engine::Component {
    ENGINE_COMPONENT(MixtureAd)

  public:
    // Adds the two load listeners and calls preloadMixtureAd(adId). Without a Java side didLoadFail(adId)
    // runs at once; with the class not open the listeners are only added.
    void PreloadMixtureAd(const std::string& adId, ADDelegate::DidLoaded didLoaded,
                          ADDelegate::DidLoadFail didLoadFail);
    // preloadMixtureAd(adId) with no listener.
    void PreloadMixtureAd(const std::string& adId);

    // Nothing at all while ads are switched off (QM::QMGlobalData::isOpenAd). Otherwise replaces the
    // ad id's show callbacks and calls showMixtureAd(adId, isOnlyCache); without a Java side didFail(adId)
    // runs at once; with the class not open the callbacks are only stored.
    void ShowMixtureAd(const std::string& adId, bool isOnlyCache, ADDelegate::DidShow didShow,
                       ADDelegate::DidFail didFail, ADDelegate::DidReward didReward,
                       ADDelegate::DidHide didHide, ADDelegate::DidClick didClick);
    // The same, not only from the cache and without a click callback.
    void ShowMixtureAd(const std::string& adId, ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                       ADDelegate::DidReward didReward, ADDelegate::DidHide didHide);

    // cancelMixtureAd(adId); nothing without an open class.
    void CancelMixtureAd(const std::string& adId);
};

} // namespace Vel::Lumo
