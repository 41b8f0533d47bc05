#pragma once
// Fits an SDK page to the screen's safe area once, when created, and works out where the page's native
// advertisement may go: `topDistance` (pixels from the top, from the height of one of two marker
// rectangles: `AdNativeTarget_N` on a screen without a cut-out, `AdNativeTarget_Y` on one with) and
// `maxHeight` (the pixels below it). Those two are computed only when both markers are set and the SDK
// canvas has published its reference height (QMGlobalData::GameHeight); the anchors are set always.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

namespace QM {

class SafeAreaPanel : public engine::Component {
    ENGINE_COMPONENT(SafeAreaPanel)

  public:
    SafeAreaPanel() = default;
    SafeAreaPanel(const SafeAreaPanel& other)
        : engine::Component(other), AdNativeTarget_Y(other.AdNativeTarget_Y),
          AdNativeTarget_N(other.AdNativeTarget_N) {}

    // Template fields: the advertisement's marker for screens with and without a cut-out.
    engine::Ref<engine::SceneObject> AdNativeTarget_Y;
    engine::Ref<engine::SceneObject> AdNativeTarget_N;
    // The panel's own rectangle.
    engine::Ref<engine::SceneObject> target;
    float topDistance = 0;
    float maxHeight = 0;

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Wake() override;

  private:
    void ApplySafeArea();
};

} // namespace QM
