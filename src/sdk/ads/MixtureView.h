#pragma once
// The ad bridge's native-view component: shows and dismisses native ad views through the Java ad class.
#include "engine/core/Component.h"
#include "sdk/ads/ADDelegate.h"
#include "sdk/ads/CommonDelegate.h"

#include <string>

namespace Vel::Lumo {

class MixtureView : public engine::Component {
    ENGINE_COMPONENT(MixtureView)

  public:
    // Replaces the ad id's native-view callbacks and calls showMixtureView(adId, yPointPercent,
    // maxHeight); without a Java side didFail(adId) runs at once; with the class not open the callbacks
    // are only stored.
    void ShowMixtureView(const std::string& adId, float yPointPercent, float maxHeight,
                         ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                         ADDelegate::DidHide didHide, ADDelegate::DidClick didClick);
    // dismissMixtureView(adId); nothing without an open class.
    void DismissMixtureView(const std::string& adId);

    // Replaces the click callbacks and fails at once (didFail()): the Java side offers no click request.
    void adClick(const std::string& adId, CommonDelegate::DidSuccess didSuccess,
                 CommonDelegate::DidFail didFail);
    // Does nothing.
    void adClick();
};

} // namespace Vel::Lumo
