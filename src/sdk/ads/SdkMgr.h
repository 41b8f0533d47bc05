#pragma once
// The ad bridge's host behaviour and its component statics. For now only the splash component's slot,
// which the game's start routine reads; SdkMgr's initialisation (which fills the slots) comes with the
// ad bridge.
#include "engine/Component.h"
#include "engine/Object.h"
#include "sdk/ads/SplashAd.h"

namespace Vel::Lumo {

class SdkMgr : public engine::Component {
    ENGINE_COMPONENT(SdkMgr)

  public:
    // Null until the ad bridge is initialised.
    static inline engine::Ref<Vel::Lumo::SplashAd> SplashAd;
};

} // namespace Vel::Lumo
