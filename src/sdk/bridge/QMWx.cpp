#include "sdk/bridge/QMWx.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/bridge/QMWxController.h"

namespace QM {

namespace {
constexpr const char* kWxObject = "QMWx";

// The component of the live "QMWx" object (null before Init and once it is gone).
engine::Ref<QMWx> gWx;
// The "QMWx" component for which initSdk was sent: once per live object.
engine::Ref<QMWx> gSdkInitialisedFor;
} // namespace

void QMWx::Init(const std::string& appId, bool debug) {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || IsInitialized()) return;
    engine::Scene& scene = rt->GetScene();
    engine::SceneObject* host = gWx ? gWx->OwnerPtr() : scene.FindByName(kWxObject, true);
    if (!host) host = scene.CreateObject(kWxObject);
    QMWx* wx = host->GetOrAdd<QMWx>();
    host->SetSurvivesSceneLoad(true);

    // Adopt the controller child of an existing object, or create it.
    QMWxController* controller = QMWxController::AdoptOrStart(host);
    if (!controller->HasClassOpen()) controller->StartInit();
    gWx.Reset(wx);

    if (controller->HasClassOpen() && !(gSdkInitialisedFor && gSdkInitialisedFor == gWx)) {
        controller->AndroidUtils->CallVoid(QMWxController::AD_CONTROLLER_PATH, "initSdk", {appId, debug});
        gSdkInitialisedFor = gWx;
    }
}

bool QMWx::IsInitialized() { return gWx && QMWxController::Instance() != nullptr; }

void QMWx::SendAuth(QMWxDelegate::WAuthSuccess didSuccess, QMWxDelegate::WAuthFailure didFailure) {
    engine::Runtime* rt = engine::Runtime::Current();
    QMWxController* controller = QMWxController::Instance();
    if (controller) {
        controller->wAuthSuccessDelegate = didSuccess;
        controller->wAuthFailureDelegate = didFailure;
    }
    if (!rt || !rt->Java().IsAttached()) {
        if (didFailure) didFailure("RuntimePlatform Not Android");
        return;
    }
    if (!controller) {
        if (didFailure) didFailure("not initialised");
        return;
    }
    // A class that could not be opened answers like a missing Java side, so no caller waits for ever.
    if (!controller->HasClassOpen()) {
        if (didFailure) didFailure("WeChat class not open");
        return;
    }
    if (!didSuccess) engine::Log::Info("xxxxxxxxxxxxxxxxxxxxx");
    controller->AndroidUtils->CallVoid(QMWxController::AD_CONTROLLER_PATH, "sA");
}

} // namespace QM
