#include "host/HostScene.h"

#include "engine/ComponentRegistry.h"
#include "engine/PropertyReader.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "host/DemoTitleButton.h"

namespace host {

void RegisterHostComponents(engine::ComponentRegistry& registry) {
    registry.Register<DemoTitleButton>("host::DemoTitleButton",
                                       [](DemoTitleButton& c, const engine::PropertyReader& p) {
                                           c.title = p.Component<engine::Text>("title");
                                           c.clickedText = p.String("clickedText", c.clickedText);
                                       });
}

void RegisterHostComponents() { RegisterHostComponents(engine::ComponentRegistry::Global()); }

engine::SceneObject* LoadStartScene(engine::Runtime& rt) {
    return rt.GetResources().Instantiate(kStartTemplate);
}

} // namespace host
