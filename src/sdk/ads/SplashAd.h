#pragma once
// The ad bridge's splash component: the launch splash through the Java ad class. Other splash requests
// are not offered by the Java side and do nothing.
#include "engine/core/Component.h"

#include <string>

namespace Vel::Lumo {

class SplashAd : public engine::Component {
    ENGINE_COMPONENT(SplashAd)

  public:
    // Do nothing.
    void PreloadSplash(const std::string& adId, bool delayLoad);
    void ShowSplash(const std::string& adId);

    // showLaunchGameSplash() / cancelLaunchGameSplash(); nothing without an open class.
    void showLaunchGameSplash();
    void cancelLaunchGameSplash();
};

} // namespace Vel::Lumo
