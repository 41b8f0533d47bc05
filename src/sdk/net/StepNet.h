#pragma once
// Client of the activation-step server: reports attribution steps (login, second day, ...), each once
// per install. One instance, a component of the SDK's persistent network object; `Instance` is set when
// the component is created.
//
// For now it only logs the step it is asked to report; the requests, the once-only markers and the
// device facts come with the SDK's network object.
#include "engine/Component.h"
#include "engine/Object.h"

namespace QM {

class StepNet : public engine::Component {
    ENGINE_COMPONENT(StepNet)

  public:
    static engine::Ref<StepNet> Instance;

    // Reports one activation step (no callback; the caller learns nothing of the outcome).
    void TrackActivated(int eventType);

  protected:
    void Wake() override;
};

} // namespace QM
