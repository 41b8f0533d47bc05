/*
 * Combines the group settings that apply to an object by walking from it up to the scene root. The
 * static queries share one walker and differ only in how they fold the values: a product for
 * alpha, a logical and for the two switches. With no enabled group on the way the result is 1 or
 * true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

namespace engine {

namespace {

// Visits the enabled groups on `start` and its ancestors, nearest first, and stops after the object
// whose group ignores its parents.
template <class F> void ForEachGroup(const SceneObject* start, F&& visit) {
    for (const SceneObject* o = start; o; o = o->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetAll<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            visit(*g);
            // The flag is acted on only after the loop, so other groups on the same object still
            // count, whatever their order.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

} // namespace

float CanvasGroup::EffectiveAlpha() const {
    // This group's own alpha counts even while it is disabled, and the walk starts at the parent
    // so that it is not multiplied in twice. An alpha of 0.5 under a parent group of 0.5 gives
    // 0.25.
    float a = alpha;
    if (ignoreParentGroups || !OwnerPtr()) return a;
    ForEachGroup(Owner().Parent(), [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

float CanvasGroup::AlphaAt(const SceneObject& object) {
    float a = 1;
    ForEachGroup(&object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
    bool on = true;
    ForEachGroup(&object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
    bool on = true;
    ForEachGroup(&object, [&](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
    return on;
}

} // namespace engine
