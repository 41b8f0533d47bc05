#pragma once
// Press feedback for a button: pointer down scales the object to `pressScale`, pointer up back to
// `normalScale`, each in `duration` seconds. The handlers are added to the object's event listener next
// to the ones already there.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace QM {

class ButtonScale : public engine::Component {
    ENGINE_COMPONENT(ButtonScale)

  public:
    engine::Vec3 pressScale{0.8f, 0.8f, 0.8f};
    engine::Vec3 normalScale{1, 1, 1};
    float duration = 0.2f;

  protected:
    void Start() override;
};

} // namespace QM
