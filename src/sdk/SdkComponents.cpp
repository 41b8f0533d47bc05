#include "sdk/SdkComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "sdk/QMSDK.h"
#include "sdk/ui/NewBehaviourScript.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMLoadingView.h"
#include "sdk/ui/QMToastView.h"
#include "sdk/ui/WebImageManager.h"

namespace {

template <class T> void LoadViewProperties(QM::QMView<T>& c, const engine::PropertyReader& p) {
    c.canRemoveByEscape = p.Bool("canRemoveByEscape", c.canRemoveByEscape);
}

} // namespace

void RegisterSdkComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<QM::QMSDK>("QM::QMSDK", [](QM::QMSDK& c, const engine::PropertyReader& p) {
        c.autoLogin = p.Bool("autoLogin", c.autoLogin);
    });

    // Views.
    registry.Register<QM::QMCanvas>(
        "QM::QMCanvas", [](QM::QMCanvas& c, const engine::PropertyReader& p) { LoadViewProperties(c, p); });
    registry.Register<QM::QMToastView>(
        "QM::QMToastView", [](QM::QMToastView& c, const engine::PropertyReader& p) {
            LoadViewProperties(c, p);
            if (p.Has("toast")) c.toast = p.Object("toast");
            if (p.Has("contentText")) c.contentText = p.Component<engine::Text>("contentText");
            if (p.Has("canvasGroup")) c.canvasGroup = p.Component<engine::CanvasGroup>("canvasGroup");
        });
    registry.Register<QM::QMLoadingView>("QM::QMLoadingView",
                                         [](QM::QMLoadingView& c, const engine::PropertyReader& p) {
                                             LoadViewProperties(c, p);
                                             if (p.Has("loadingTrans"))
                                                 c.loadingTrans = p.Object("loadingTrans");
                                         });
    registry.Register<QM::WebImageManager>("QM::WebImageManager");
    registry.Register<NewBehaviourScript>("NewBehaviourScript");
}
