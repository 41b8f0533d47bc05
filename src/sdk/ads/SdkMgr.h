#pragma once
// The ad bridge's host behaviour: one persistent scene object "SdkMgr" carrying the seven bridge
// components (reachable through the statics below) and the child "ImpController" that opens the Java ad
// class and receives the Java side's messages.
//
// Init comes up once per run of the scene: it creates "SdkMgr" with its components, or, when an object
// of that name exists already, adopts the components found on it (adding the missing ones), so the
// statics and the flag always stand for live objects. A static is null before Init and after the object
// is gone (a new runtime brings it up again).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace Vel::Lumo {

class AppWallAd;
class MixtureView;
class MixtureAd;
class BannerAd;
class SplashAd;
class EventTracker;
class Utils;

class SdkMgr : public engine::Component {
    ENGINE_COMPONENT(SdkMgr)

  public:
    static inline engine::Ref<Vel::Lumo::AppWallAd> AppWallAd;
    static inline engine::Ref<Vel::Lumo::MixtureView> MixtureView;
    static inline engine::Ref<Vel::Lumo::MixtureAd> MixtureAd;
    static inline engine::Ref<Vel::Lumo::BannerAd> BannerAd;
    static inline engine::Ref<Vel::Lumo::SplashAd> SplashAd;
    static inline engine::Ref<Vel::Lumo::EventTracker> EventTracker;
    static inline engine::Ref<Vel::Lumo::Utils> Utils;

    // Brings the bridge up unless it is up (see above); needs a live runtime (nothing happens without).
    static void Init();
    // True while the bridge's object lives.
    static bool IsInitialized();
    // setUk(uk) on the Java ad class; nothing without a Java side or an open class.
    static void SetUk(const std::string& uk);

  protected:
    // Logs "SDK begin init".
    void Start() override;
};

} // namespace Vel::Lumo
