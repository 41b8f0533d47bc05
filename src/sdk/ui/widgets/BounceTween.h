#pragma once
// Pops its object in every time it becomes enabled: uniform scale to 1.2, then 0.9, then 1, each step
// in 0.2 s.
#include "engine/core/Component.h"

namespace QM {

class BounceTween : public engine::Component {
    ENGINE_COMPONENT(BounceTween)

  public:
    static constexpr float kStepSeconds = 0.2f;

  protected:
    void OnEnable() override;
};

} // namespace QM
