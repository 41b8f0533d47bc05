/*
 * Turns native-view requests into calls on the Java ad class, with the callbacks stored in
 * ImpController under the ad id before the call goes out. Click requests never reach Java: they
 * fill the controller's click slots and fail at once.
 */
#include "sdk/ads/MixtureView.h"

#include "engine/platform/JavaBridge.h"
#include "sdk/ads/ImpController.h"

#include <utility>

namespace Vel::Lumo {

using Native::ImpController;

void MixtureView::ShowMixtureView(const std::string& adId, float yPointPercent, float maxHeight,
                                  ADDelegate::DidShow didShow, ADDelegate::DidFail didFail,
                                  ADDelegate::DidHide didHide, ADDelegate::DidClick didClick) {
    // A class that is not open answers like a missing Java side, so no caller waits for ever.
    if (ImpController::CurrentRoute() != ImpController::Route::Open) {
        // Nothing has been stored yet, so callbacks from an earlier request for this ad id stay in
        // force after this failure.
        if (didFail) didFail(adId);
        return;
    }
    // Banners use the same per-id entry, so a view and a banner with one ad id overwrite each
    // other's show, fail and hide callbacks.
    if (ImpController* controller = ImpController::Instance())
        controller->SetViewCallbacks(adId, std::move(didShow), std::move(didFail), std::move(didHide),
                                     std::move(didClick));
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "showMixtureView",
                         {adId, yPointPercent, maxHeight});
}

void MixtureView::DismissMixtureView(const std::string& adId) {
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "dismissMixtureView", {adId});
}

void MixtureView::adClick(const std::string& /*adId*/, CommonDelegate::DidSuccess didSuccess,
                          CommonDelegate::DidFail didFail) {
    // didSuccess is moved because it is not used again, while didFail is copied because it still
    // has to run below, with or without a controller.
    if (ImpController* controller = ImpController::Instance()) {
        controller->clickDidSuccess = std::move(didSuccess);
        controller->clickDidFail = didFail;
    }
    if (didFail) didFail();
}

void MixtureView::adClick() {}

} // namespace Vel::Lumo
