/*
 * Sends rewarded-ad requests to the Java ad class as calls by method name and leaves the answers
 * to ImpController. A request with callbacks checks the route first, then hands the callbacks to
 * the controller, and only then calls Java, so that an answer finds them in place. When the route
 * is not open, nothing is stored and the failure callback runs before the method returns. The
 * component keeps no state of its own.
 */
#include "sdk/ads/MixtureAd.h"

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/ads/ImpController.h"
#include "sdk/core/QMGlobalData.h"

#include <utility>

namespace Vel::Lumo {

using Native::ImpController;

void MixtureAd::PreloadMixtureAd(const std::string& adId, ADDelegate::DidLoaded didLoaded,
                                 ADDelegate::DidLoadFail didLoadFail) {
    // A class that is not open answers like a missing Java side, so no caller waits for ever.
    if (ImpController::CurrentRoute() != ImpController::Route::Open) {
        // Runs inside the caller's own call, so the caller's state must be ready beforehand:
        // VELCategory marks a unit as Loading before it asks.
        if (didLoadFail) didLoadFail(adId);
        return;
    }
    // Listeners add up, so registering the same pair twice runs it twice per load message; repeat
    // callers use the overload that takes only the ad id.
    if (ImpController* controller = ImpController::Instance())
        controller->AddLoadListeners(std::move(didLoaded), std::move(didLoadFail));
    PreloadMixtureAd(adId);
}

void MixtureAd::PreloadMixtureAd(const std::string& adId) {
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "preloadMixtureAd", {adId});
}

void MixtureAd::ShowMixtureAd(const std::string& adId, bool isOnlyCache, ADDelegate::DidShow didShow,
                              ADDelegate::DidFail didFail, ADDelegate::DidReward didReward,
                              ADDelegate::DidHide didHide, ADDelegate::DidClick didClick) {
    // With ads switched off no callback runs, not even didFail, so a caller must not wait for an
    // answer.
    if (!QM::QMGlobalData::isOpenAd) return;
    const ImpController::Route route = ImpController::CurrentRoute();
    if (route != ImpController::Route::Open) {
        if (didFail) didFail(adId);
        return;
    }
    // The callbacks are moved only past the failure branch, which still needs didFail; from here
    // on these parameters must not be used.
    if (ImpController* controller = ImpController::Instance())
        controller->SetShowCallbacks(adId, std::move(didShow), std::move(didFail), std::move(didReward),
                                     std::move(didHide), std::move(didClick));
    if (engine::java::Bridge* bridge = ImpController::OpenClass()) {
        engine::Log::Info("---------------------adId:" + adId);
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "showMixtureAd", {adId, isOnlyCache});
    }
}

void MixtureAd::ShowMixtureAd(const std::string& adId, ADDelegate::DidShow didShow,
                              ADDelegate::DidFail didFail, ADDelegate::DidReward didReward,
                              ADDelegate::DidHide didHide) {
    // The null click also replaces a click callback stored by an earlier request for this ad id.
    ShowMixtureAd(adId, false, std::move(didShow), std::move(didFail), std::move(didReward),
                  std::move(didHide), nullptr);
}

// Leaves the stored show callbacks alone, so a message that arrives after the cancel still reaches
// them.
void MixtureAd::CancelMixtureAd(const std::string& adId) {
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "cancelMixtureAd", {adId});
}

} // namespace Vel::Lumo
