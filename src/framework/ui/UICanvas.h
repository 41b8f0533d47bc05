#pragma once
// The UI root of the scene: the ordered layer parents that screens are placed under (a screen's
// `layerIndex` indexes `rootList`) and the parent under which closed screens are parked (`pool`, an
// inactive object, so a parked screen is disabled). Configured in the scene file.
//
// It sits on an object that fills the root canvas rather than on the canvas object itself: the root
// canvas's layout owns that object's scale (camera mode scales it to world units), while this component
// resets its own object's scale to one when it starts.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

class UICanvas : public engine::Component {
    ENGINE_COMPONENT(UICanvas)
  public:
    std::vector<engine::Ref<engine::SceneObject>> rootList;
    engine::Ref<engine::SceneObject> pool;

    // The layer parent at `index` of rootList; null when the index is outside the list (or the layer
    // object is gone).
    engine::SceneObject* getRoot(int index) const;
    engine::SceneObject* getReleasePool() const;

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "UICanvas" with its template loader ("rootList": list of object references, "pool": an
    // object reference).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    // Keeps the UI alive across scene loads and resets this object's scale to one.
    void Start() override;
};
