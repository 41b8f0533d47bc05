/*
 * Answers a banner request with an immediate failure, whether or not a controller exists to store
 * the callbacks.
 */
#include "sdk/ads/BannerAd.h"

#include "sdk/ads/ImpController.h"
#include <utility>

namespace Vel::Lumo {

using Native::ImpController;

void BannerAd::ShowBanner(const std::string& adId, float /*heightPercent*/, float /*yPointPercent*/,
                          ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                          ADDelegate::DidHide didHide) {
    if (ImpController* controller = ImpController::Instance())
        controller->SetBannerCallbacks(adId, std::move(didShow), didFail, std::move(didHide));
    // Still usable here because it was passed on by copy, while the other two were moved.
    if (didFail) didFail(adId);
}

void BannerAd::DismissBanner(const std::string& /*adId*/) {}

} // namespace Vel::Lumo
