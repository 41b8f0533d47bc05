#pragma once
// A UI image: the sprite it shows and how (simple, sliced, tiled, filled). Nothing is drawn; the values
// are state that the game and tests read.
#include "engine/io/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
    ENGINE_COMPONENT(Image)
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    SpritePtr sprite;
    // Shown instead of `sprite` while set (state transitions and effects use it).
    SpritePtr overrideSprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Edge or corner the fill starts from; its meaning depends on the method (0 = left / bottom / first).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    // Presses on pixels with a lower alpha would pass through; stored only (no pixel data here).
    float alphaHitTestMinimumThreshold = 0;

    const SpritePtr& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    // Sizes the rect to the active sprite's pixel size (anchors collapse to the lower-left anchor, as
    // when a size is set directly). Does nothing without a sprite.
    void SetNativeSize();

  private:
    float fillAmount_ = 1;
};

} // namespace engine
