/*
 * Holds the two image setters that need more than an assignment: one limits the fill amount, the
 * other resizes the rect to the sprite.
 */
#include "engine/ui/Image.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::SetFillAmount(float amount) {
    // NaN has to be caught first, as std::clamp would pass it through.
    if (std::isnan(amount)) amount = 0;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    const SpritePtr& s = activeSprite();
    if (!s || !OwnerPtr()) return;
    RectTransform& t = Owner().Transform();
    // With both anchors equal the parent's size no longer contributes, so the size delta is the
    // full size.
    t.SetAnchorMax(t.AnchorMin());
    t.SetSizeDelta(s->size);
}

} // namespace engine
