/*
 * Brings the ad bridge up on one scene object and publishes its components through the class's
 * statics. Init finds or creates the object, fills the statics, starts the controller that opens
 * the Java class, and records the object last. That record is what IsInitialized tests, so a later
 * Init does nothing while the object lives.
 */
#include "sdk/ads/SdkMgr.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/ads/AppWallAd.h"
#include "sdk/ads/BannerAd.h"
#include "sdk/ads/EventTracker.h"
#include "sdk/ads/ImpController.h"
#include "sdk/ads/MixtureAd.h"
#include "sdk/ads/MixtureView.h"
#include "sdk/ads/SplashAd.h"
#include "sdk/ads/Utils.h"

namespace Vel::Lumo {

namespace {
constexpr const char* kObjectName = "SdkMgr";
// The bridge's object; the bridge is up while it lives.
engine::Ref<engine::SceneObject> bridgeObject;
} // namespace

void SdkMgr::Init() {
    if (IsInitialized()) return;
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return;
    engine::Scene& scene = rt->GetScene();

    // An object of the name placed before (by a scene or a template) is adopted as it is.
    engine::SceneObject* host = scene.FindByName(kObjectName, true);
    if (!host) host = scene.CreateObject(kObjectName);
    // GetOrAdd keeps a component that is already there, so an adopted object does not end up with
    // a second one.
    host->GetOrAdd<SdkMgr>();
    AppWallAd.Reset(host->GetOrAdd<Vel::Lumo::AppWallAd>());
    MixtureView.Reset(host->GetOrAdd<Vel::Lumo::MixtureView>());
    MixtureAd.Reset(host->GetOrAdd<Vel::Lumo::MixtureAd>());
    BannerAd.Reset(host->GetOrAdd<Vel::Lumo::BannerAd>());
    SplashAd.Reset(host->GetOrAdd<Vel::Lumo::SplashAd>());
    EventTracker.Reset(host->GetOrAdd<Vel::Lumo::EventTracker>());
    Utils.Reset(host->GetOrAdd<Vel::Lumo::Utils>());

    Native::ImpController* controller = Native::ImpController::AdoptOrStart(host);
    controller->StartInit();
    // The statics and bridgeObject refer to this object, so losing it in a scene change would take
    // the bridge down.
    host->SetSurvivesSceneLoad(true);
    // Set last, so IsInitialized turns true only after the statics are filled and StartInit has
    // run.
    bridgeObject.Reset(host);
}

bool SdkMgr::IsInitialized() { return bridgeObject.Get() != nullptr; }

// The value is not kept: a call made before the class is open is dropped and must be repeated
// after Init.
void SdkMgr::SetUk(const std::string& uk) {
    if (engine::java::Bridge* bridge = Native::ImpController::OpenClass())
        bridge->CallVoid(Native::ImpController::AD_CONTROLLER_PATH, "setUk", {uk});
}

void SdkMgr::Start() { engine::Log::Info("SDK begin init"); }

} // namespace Vel::Lumo
