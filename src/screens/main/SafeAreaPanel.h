#pragma once
// Fits a screen object to the device's safe area once, when it wakes: with the safe rectangle (x, y,
// width, height) and the screen size W x H in pixels, the target's anchors become (x/W, y/H) to
// ((x + width)/W, (y + height)/H). Meant for full-screen containers: their children anchored to an edge
// then keep clear of a notch or a rounded corner.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

namespace Parlor {

class SafeAreaPanel : public engine::Component {
    ENGINE_COMPONENT(SafeAreaPanel)
  public:
    // The object whose rectangle is fitted: the component's own object.
    engine::Ref<engine::SceneObject> target;

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "Parlor::SafeAreaPanel" (no properties) with the template loader.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;

  private:
    void ApplySafeArea();
};

} // namespace Parlor
