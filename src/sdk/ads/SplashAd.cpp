/*
 * Forwards the launch splash's show and cancel to the Java ad class and ignores the other splash
 * requests.
 */
#include "sdk/ads/SplashAd.h"

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/ads/ImpController.h"

namespace Vel::Lumo {

using Native::ImpController;

void SplashAd::PreloadSplash(const std::string& /*adId*/, bool /*delayLoad*/) {}

void SplashAd::ShowSplash(const std::string& /*adId*/) {}

void SplashAd::showLaunchGameSplash() {
    // Logged before the class is checked, so this line in the log does not prove that a request
    // went out.
    engine::Log::Info("SplashAd showLaunchGameSplash");
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "showLaunchGameSplash");
}

void SplashAd::cancelLaunchGameSplash() {
    if (engine::java::Bridge* bridge = ImpController::OpenClass())
        bridge->CallVoid(ImpController::AD_CONTROLLER_PATH, "cancelLaunchGameSplash");
}

} // namespace Vel::Lumo
