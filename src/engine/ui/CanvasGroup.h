#pragma once
// Alpha and interaction switches for a subtree of UI. Groups combine down the tree: alphas multiply,
// interactable and blocksRaycasts are off when any enclosing group has them off. A group with
// ignoreParentGroups stops the walk: the groups above it do not apply to its subtree. Only enabled groups
// count.
#include "engine/core/Component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Product of the alphas of this group and the enclosing groups (up to one that ignores its parents).
    float EffectiveAlpha() const;

    // The combined effect of every group on `object` and its ancestors.
    static float AlphaAt(const SceneObject& object);
    static bool InteractableAt(const SceneObject& object);
    static bool BlocksRaycastsAt(const SceneObject& object);
};

} // namespace engine
