#pragma once
// Alpha and interaction switches for a subtree of UI.
#include "engine/Component.h"

namespace engine {

class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Product of the alphas of this group and the enclosing groups (up to one that ignores its parents).
    float EffectiveAlpha() const;
};

} // namespace engine
