/*
 * Measures and positions the children of a layout group and decides when that has to be redone.
 * ApplyLayout fits the object first, passes the eligible children to the concrete group's Arrange,
 * then stores a signature of the inputs. Update builds a fresh signature and lays out again when
 * it differs from the stored one. The child size helpers recurse through nested groups, so a
 * change deep inside can reach the outer signature.
 */
#include "engine/ui/layout/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/LayoutElement.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

float AxisOf(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }

// The first enabled element wins; disabled ones count as absent, including their ignoreLayout.
const LayoutElement* ElementOf(const SceneObject& child) {
    for (LayoutElement* e : child.GetAll<LayoutElement>())
        if (e->Enabled()) return e;
    return nullptr;
}

const LayoutGroup* GroupOf(const SceneObject& child) {
    for (LayoutGroup* g : child.GetAll<LayoutGroup>())
        if (g->Enabled()) return g;
    return nullptr;
}

} // namespace

std::vector<SceneObject*> LayoutGroup::LayoutChildren() const {
    std::vector<SceneObject*> out;
    if (!OwnerPtr()) return out;
    for (SceneObject* c : Owner().Children()) {
        if (c->IsDestroyed() || !c->ActiveSelf()) continue;
        if (const LayoutElement* e = ElementOf(*c); e && e->ignoreLayout) continue;
        out.push_back(c);
    }
    return out;
}

float LayoutGroup::ChildMinSize(const SceneObject& child, int axis) {
    if (const LayoutElement* e = ElementOf(child)) {
        float v = axis == 0 ? e->minWidth : e->minHeight;
        if (v >= 0) return v;
    }
    if (const LayoutGroup* g = GroupOf(child)) return AxisOf(g->MinSize(), axis);
    return 0;
}

// The minimum is a floor under every source: minWidth 50 with preferredWidth 30 gives 50. An
// enabled nested group is asked before any image, so its sprite then plays no part.
float LayoutGroup::ChildPreferredSize(const SceneObject& child, int axis) {
    float mn = ChildMinSize(child, axis);
    if (const LayoutElement* e = ElementOf(child)) {
        float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (v >= 0) return std::max(mn, v);
    }
    if (const LayoutGroup* g = GroupOf(child)) return std::max(mn, AxisOf(g->PreferredSize(), axis));
    for (const Image* image : child.GetAll<Image>())
        if (image->Enabled() && image->activeSprite())
            return std::max(mn, AxisOf(image->activeSprite()->size, axis));
    return mn;
}

float LayoutGroup::ChildFlexibleSize(const SceneObject& child, int axis) {
    if (const LayoutElement* e = ElementOf(child)) {
        float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0) return v;
    }
    return 0;
}

float LayoutGroup::InnerSize(int axis) const {
    if (!OwnerPtr()) return 0;
    return AxisOf(Owner().Transform().Size(), axis) - PaddingTotal(axis);
}

float LayoutGroup::AlignmentFraction(int axis) const {
    return axis == 0 ? AnchorFractionX(childAlignment) : AnchorFractionY(childAlignment);
}

// Both anchors move to one point, so the size delta alone carries the size; the current size is
// therefore read before they change. Positions run from the top-left edge while y points up: pos
// 10, size 40 and pivot 0.5 give x = 30 but y = -30.
void LayoutGroup::SetChildAlongAxis(SceneObject& child, int axis, float pos, float size) {
    RectTransform& t = child.Transform();
    float current = AxisOf(t.Size(), axis);
    Vec2 mn = t.AnchorMin(), mx = t.AnchorMax(), delta = t.SizeDelta(), ap = t.AnchoredPosition();
    float s = size >= 0 ? size : current;
    if (axis == 0) {
        mn.x = mx.x = 0;
        delta.x = s;
        ap.x = pos + s * t.Pivot().x;
    } else {
        mn.y = mx.y = 1;
        delta.y = s;
        ap.y = -pos - s * (1 - t.Pivot().y);
    }
    t.SetAnchorMin(mn);
    t.SetAnchorMax(mx);
    t.SetSizeDelta(delta);
    t.SetAnchoredPosition(ap);
}

void LayoutGroup::ApplyLayout() {
    if (!OwnerPtr() || IsDestroyed()) return;
    // Fitting can change the own size that Arrange measures against, so it has to come first.
    for (ContentSizeFitter* f : Owner().GetAll<ContentSizeFitter>())
        if (f->Enabled()) f->Fit();
    Arrange(LayoutChildren());
    // Taken after Arrange, so the group's own writes to its children do not look like a change in
    // the next Update.
    applied_ = Signature();
}

std::vector<double> LayoutGroup::Signature() const {
    std::vector<double> s;
    AppendSettings(s);
    s.insert(s.end(),
             {padding.left, padding.right, padding.top, padding.bottom, static_cast<double>(childAlignment)});
    Vec2 own = Owner().Transform().Size();
    s.insert(s.end(), {own.x, own.y});
    // Entries follow sibling order, so adding, removing or reordering children changes the vector
    // even when all sizes match.
    for (SceneObject* c : LayoutChildren()) {
        const RectTransform& t = c->Transform();
        // Object addresses fit a double exactly (user-space pointers use fewer than 53 bits).
        s.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(c)));
        s.insert(s.end(), {t.Size().x, t.Size().y, t.Pivot().x, t.Pivot().y, t.AnchorMin().x, t.AnchorMin().y,
                           t.AnchorMax().x, t.AnchorMax().y});
        for (int axis = 0; axis < 2; ++axis)
            s.insert(s.end(),
                     {ChildMinSize(*c, axis), ChildPreferredSize(*c, axis), ChildFlexibleSize(*c, axis)});
    }
    return s;
}

void LayoutGroup::OnEnable() {
    // The first time, wait for Start: whoever added the group is still setting it up.
    if (HasStarted()) ApplyLayout();
}

void LayoutGroup::Start() { ApplyLayout(); }

void LayoutGroup::Update(float) {
    if (Signature() != applied_) ApplyLayout();
}

} // namespace engine
