#include "sdk/SdkComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "sdk/QMSDK.h"

void RegisterSdkComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<QM::QMSDK>("QM::QMSDK", [](QM::QMSDK& c, const engine::PropertyReader& p) {
        c.autoLogin = p.Bool("autoLogin", c.autoLogin);
    });
}
