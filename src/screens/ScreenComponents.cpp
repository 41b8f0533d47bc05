#include "screens/ScreenComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"

void RegisterScreenComponents() {
    [[maybe_unused]] auto& registry = engine::ComponentRegistry::Global();
    // Each panel registers here, in the order the panels were added.
}
