#pragma once
// The tutorial's rectangular highlight: a cover over the whole screen whose hole, a rectangle around the
// target image, starts at least as large as the canvas and shrinks onto the target's half sizes (see
// GuidanceMask). Writes "_Center", "_SliderX" and "_SliderY" in the canvas's local units; presses reach
// what lies beneath only inside the target's rectangle (GuidanceEventPenetrate on the cover).
//
// Init may be called any number of times: the hole then shrinks from its present size, or from the
// canvas's if that is larger, to the new target.
#include "framework/guide/GuidanceMask.h"

namespace YW::Guide {

class RectGuidance : public GuidanceMask {
    ENGINE_COMPONENT(RectGuidance)
  public:
    // The last woken instance.
    static inline engine::Ref<RectGuidance> instance;

    float targetOffsetX = 0;
    float targetOffsetY = 0;
    float currentOffsetX = 0;
    float currentOffsetY = 0;
    float shrinkVelocityX = 0;
    float shrinkVelocityY = 0;

    void Init(engine::Image* target);

  protected:
    void Wake() override;
    void Update(float dt) override;
};

} // namespace YW::Guide
