#pragma once
// Fades its object in every time it becomes enabled: the canvas group's alpha goes from 0 to 1 in
// 0.3 s. It starts transparent, and becomes transparent again at once when disabled (a fade still
// running is stopped, so it cannot lift the alpha while the object is away).
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class CanvasGroup;
}

namespace QM {

class FadeTween : public engine::Component {
    ENGINE_COMPONENT(FadeTween)

  public:
    static constexpr float kFadeSeconds = 0.3f;

    FadeTween() = default;
    FadeTween(const FadeTween& other) : engine::Component(other), canvas(other.canvas) {}

    // The group of the same object, found when the component is created.
    engine::Ref<engine::CanvasGroup> canvas;

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Wake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::TweenHandle fade_;
};

} // namespace QM
