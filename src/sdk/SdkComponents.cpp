#include "sdk/SdkComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "sdk/QMSDK.h"
#include "sdk/ui/QMCanvas.h"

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
}
