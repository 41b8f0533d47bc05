#include "sdk/ads/SplashAd.h"

#include "engine/Log.h"

namespace Vel::Lumo {

void SplashAd::showLaunchGameSplash() {
    engine::Log::Info("SplashAd showLaunchGameSplash (no ad bridge yet)");
}

} // namespace Vel::Lumo
