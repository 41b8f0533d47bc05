#pragma once
// The ad bridge's splash component. For now it carries only the launch splash that the game's start
// routine asks for; the Java call comes with the ad bridge.
#include "engine/Component.h"

namespace Vel::Lumo {

class SplashAd : public engine::Component {
    ENGINE_COMPONENT(SplashAd)

  public:
    void showLaunchGameSplash();
};

} // namespace Vel::Lumo
