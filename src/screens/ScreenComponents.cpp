#include "screens/ScreenComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkComponents.h"
#include "screens/common/TipsPanel.h"
#include "screens/login/LoadingPanel.h"

void RegisterScreenComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    // Each panel registers here, in the order the panels were added.
    registry.Register<Parlor::TipsPanel>("Parlor::TipsPanel",
                                         [](Parlor::TipsPanel& c, const engine::PropertyReader& p) {
                                             LoadUIPanelProperties(c, p);
                                             c.imagebg = p.Component<engine::Image>("imagebg");
                                             c.tipsText = p.Component<engine::Text>("tipsText");
                                         });
    registry.Register<LoadingPanel>("LoadingPanel", [](LoadingPanel& c, const engine::PropertyReader& p) {
        LoadUIPanelProperties(c, p);
        c.ImageSlider = p.Component<engine::Image>("ImageSlider");
    });
}
