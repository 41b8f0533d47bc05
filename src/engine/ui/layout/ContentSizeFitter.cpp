/*
 * Resizes the object's own rect, axis by axis, to the size reported by its first enabled layout
 * group, or by its layout hints when there is no such group. Fit does the work and reports whether
 * the size really changed; the frame update uses that answer to lay out the children again only
 * when needed.
 */
#include "engine/ui/layout/ContentSizeFitter.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

bool ContentSizeFitter::Fit() {
    if (!OwnerPtr() || IsDestroyed()) return false;
    SceneObject& o = Owner();
    LayoutGroup* group = nullptr;
    for (LayoutGroup* g : o.GetAll<LayoutGroup>())
        if (g->Enabled()) {
            group = g;
            break;
        }
    bool changed = false;
    // Width is fitted before height on purpose: a group such as a flexible grid derives its height
    // from the current width, so it has to see the new one.
    for (int axis = 0; axis < 2; ++axis) {
        FitMode mode = axis == 0 ? horizontalFit : verticalFit;
        if (mode == FitMode::Unconstrained) continue;
        float size;
        if (group) {
            Vec2 s = mode == FitMode::MinSize ? group->MinSize() : group->PreferredSize();
            size = axis == 0 ? s.x : s.y;
        } else {
            // The object's own hints (a LayoutElement), as its parent's group would read them.
            if (!o.Get<LayoutElement>()) continue;
            size = mode == FitMode::MinSize ? LayoutGroup::ChildMinSize(o, axis)
                                            : LayoutGroup::ChildPreferredSize(o, axis);
        }
        Vec2 before = o.Transform().Size();
        o.Transform().SetSizeWithCurrentAnchors(axis, size);
        Vec2 after = o.Transform().Size();
        changed = changed || !NearlyEqual(before.x, after.x) || !NearlyEqual(before.y, after.y);
    }
    return changed;
}

void ContentSizeFitter::OnEnable() {
    if (HasStarted()) Fit();
}

void ContentSizeFitter::Start() { Fit(); }

void ContentSizeFitter::Update(float) {
    // Fit also returns false for a destroyed or ownerless component, so Owner() below is reached
    // only while there is an object.
    if (!Fit()) return;
    for (LayoutGroup* g : Owner().GetAll<LayoutGroup>())
        if (g->Enabled()) g->ApplyLayout();
}

} // namespace engine
