#include "sdk/bridge/QMSDKBridge.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/bridge/BridgeController.h"

namespace QM {

namespace {
constexpr const char* kBridgeObject = "QMSDKBridge";

// The bridge component of the live "QMSDKBridge" object (null before Init and once it is gone).
engine::Ref<QMSDKBridge> gBridge;

// The controller when it has the Java class open; null otherwise.
BridgeController* OpenController() {
    BridgeController* controller = BridgeController::Instance();
    return controller && controller->HasClassOpen() ? controller : nullptr;
}
} // namespace

void QMSDKBridge::Init() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || isInitialized()) return;
    engine::Scene& scene = rt->GetScene();
    engine::SceneObject* host = gBridge ? gBridge->OwnerPtr() : scene.FindByName(kBridgeObject, true);
    if (!host) host = scene.CreateObject(kBridgeObject);
    QMSDKBridge* bridge = host->GetOrAdd<QMSDKBridge>();
    host->SetSurvivesSceneLoad(true);

    // Adopt the controller child of an existing object, or create it.
    BridgeController* controller = BridgeController::AdoptOrStart(host);
    if (!controller->HasClassOpen()) controller->StartInit();
    gBridge.Reset(bridge);
}

bool QMSDKBridge::isInitialized() { return gBridge && BridgeController::Instance() != nullptr; }

void QMSDKBridge::RegisterNetworkChange() {
    if (BridgeController* controller = OpenController())
        controller->AndroidUtils->CallVoid(BridgeController::AD_CONTROLLER_PATH, "registerNetworkChange");
}

void QMSDKBridge::UnRegisterNetworkChange() {
    if (BridgeController* controller = OpenController())
        controller->AndroidUtils->CallVoid(BridgeController::AD_CONTROLLER_PATH, "unregisterNetworkChange");
}

} // namespace QM
