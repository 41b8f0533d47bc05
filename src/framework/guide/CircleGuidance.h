#pragma once
// The round counterpart of RectGuidance: the hole is a circle around the target image whose radius
// starts at least at the distance to the farthest canvas corner and shrinks onto half the target's
// diagonal. Writes "_Center" and "_Slider".
#include "framework/guide/GuidanceMask.h"

namespace YW::Guide {

class CircleGuidance : public GuidanceMask {
    ENGINE_COMPONENT(CircleGuidance)
  public:
    // The last woken instance.
    static inline engine::Ref<CircleGuidance> instance;

    float radius = 0;
    float currentRadius = 0;
    float shrinkVelocity = 0;

    void Init(engine::Image* target);

  protected:
    void Wake() override;
    void Update(float dt) override;
};

} // namespace YW::Guide
