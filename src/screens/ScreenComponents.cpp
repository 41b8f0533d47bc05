#include "screens/ScreenComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "screens/fx/DrawImage.h"
#include "screens/fx/FocusMgr.h"
#include "screens/fx/starFxController.h"
#include "screens/fx/vfxController.h"
#include "screens/popups/AdvertisingPanel.h"
#include "screens/popups/PopupADCommonPanel.h"

void RegisterScreenComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    // Each panel registers here, in the order the panels were added.
    // Attention halos and effects; ad-offer dialogs.
    FocusMgr::Register(registry);
    DrawImage::Register(registry);
    starFxController::Register(registry);
    vfxController::Register(registry);
    Parlor::PopupADCommonPanel::Register(registry);
    AdvertisingPanel::Register(registry);
}
