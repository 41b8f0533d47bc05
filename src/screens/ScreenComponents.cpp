#include "screens/ScreenComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "screens/popup/PopupCashShowPanel.h"
#include "screens/popup/PopupPanel.h"
#include "screens/popup/PopupShowPanel.h"

void RegisterScreenComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    // Each panel registers here, in the order the panels were added.
    Parlor::PopupPanel::Register(registry);
    PopupShowPanel::Register(registry);
    PopupCashShowPanel::Register(registry);
}
