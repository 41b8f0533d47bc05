/*
 * Scrolls a content object behind a view by dragging, scrollbars, inertia and spring-back.
 * Positions are compared in the view's local space: ContentBounds brings the content there,
 * CalculateOffset tells how far it has left an edge uncovered, and MoveContent turns a shift back
 * into an anchored position. Drag events move the content directly; Update then handles coasting
 * and spring-back, derives the throw velocity while dragging, and compares the bounds with those
 * remembered from the last frame to refresh the scrollbars and raise onValueChanged.
 */
#include "engine/ui/widgets/ScrollRect.h"

#include "engine/anim/SmoothDamp.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "engine/ui/widgets/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Distance below which the content counts as being where it should be.
constexpr float kSettled = 0.001f;

float& AxisOf(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float Length(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

// Resistance of a drag past the edge: the content follows less and less, never by more than `viewSize`.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // The pull approaches 1 but never reaches it. An overstretch of 100 in a view of 200 gives 1 -
    // 1 / 1.275, about 0.216, so the content goes about 43 past the edge.
    float pull = 1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1);
    return pull * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

} // namespace

const SceneObject* ScrollRect::ViewObject() const {
    if (const SceneObject* v = viewport.Get()) return v;
    return OwnerPtr();
}

Rect ScrollRect::ViewBounds() const {
    const SceneObject* v = ViewObject();
    return v ? v->Transform().LocalRect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    const SceneObject* c = content.Get();
    const SceneObject* v = ViewObject();
    if (!c || !v) return {};
    Matrix4 toView = v->Transform().WorldToLocal();
    float inf = std::numeric_limits<float>::infinity();
    Vec2 mn{inf, inf}, mx{-inf, -inf};
    // All corners are needed because a rotated or scaled content still has to yield an upright box
    // in view space.
    for (const Vec3& corner : c->Transform().WorldCorners()) {
        Vec3 p = toView.MultiplyPoint(corner);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    Rect b{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    Rect view = ViewBounds();
    Vec2 pivot = c->Transform().Pivot();
    // Content smaller than the view counts as filling it, grown around its pivot.
    if (b.width < view.width) {
        // With a view of 200, a content of 100 starting at -50 and pivot 0.5, the box becomes -100
        // to 100. Later code can thus rely on bounds at least as large as the view.
        float excess = view.width - b.width;
        b.x -= excess * pivot.x;
        b.width = view.width;
    }
    if (b.height < view.height) {
        float excess = view.height - b.height;
        b.y -= excess * pivot.y;
        b.height = view.height;
    }
    return b;
}

// 0 means the left or bottom edges meet, 1 the right or top ones. With content 500, view 200 and
// the content starting 150 before the view, the result is 150 / 300 = 0.5.
float ScrollRect::NormalizedPosition(int axis) const {
    if (!content) return 0;
    Rect view = ViewBounds(), bounds = ContentBounds();
    float hidden = Length(bounds, axis) - Length(view, axis);
    // Nothing is hidden, so the division would be meaningless; the answer is just which side the
    // content lies on.
    if (hidden <= 0.001f) return Min(view, axis) > Min(bounds, axis) + 0.001f ? 1.0f : 0.0f;
    return (Min(view, axis) - Min(bounds, axis)) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetNormalizedPosition(0, p.x);
    SetNormalizedPosition(1, p.y);
}

void ScrollRect::SetNormalizedPosition(int axis, float v) {
    if (!content) return;
    // Clamping lets NaN through, and it would end up in the content's position.
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    Rect view = ViewBounds(), bounds = ContentBounds();
    float hidden = Length(bounds, axis) - Length(view, axis);
    // Inverse of NormalizedPosition: with 300 hidden and a view starting at 0, v = 0.5 puts the
    // content's start at -150.
    float wantedMin = Min(view, axis) - v * hidden;
    Vec2 delta{};
    AxisOf(delta, axis) = wantedMin - Min(bounds, axis);
    // Passing true lets code and scrollbars move an axis on which dragging is switched off.
    if (std::fabs(AxisOf(delta, axis)) > 0.001f) MoveContent(delta, true);
    // Leftover speed would carry the content away from the requested position.
    AxisOf(velocity, axis) = 0;
}

// Returns the correction to add to `delta` so that no gap shows at an edge. For a view 0 to 200
// and content -150 to 350, a delta of 170 puts the left edge at 20, giving -20. Since the bounds
// are never smaller than the view, closing one gap does not open the opposite one.
Vec2 ScrollRect::CalculateOffset(const Rect& view, const Rect& bounds, Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    float minX = bounds.x + delta.x, maxX = bounds.xMax() + delta.x;
    float minY = bounds.y + delta.y, maxY = bounds.yMax() + delta.y;
    if (horizontal) {
        if (minX > view.x)
            offset.x = view.x - minX;
        else if (maxX < view.xMax())
            offset.x = view.xMax() - maxX;
    }
    if (vertical) {
        if (maxY < view.yMax())
            offset.y = view.yMax() - maxY;
        else if (minY > view.y)
            offset.y = view.y - minY;
    }
    return offset;
}

void ScrollRect::MoveContent(Vec2 delta, bool anyAxis) {
    SceneObject* c = content.Get();
    const SceneObject* v = ViewObject();
    if (!c || !v) return;
    if (!anyAxis) {
        if (!horizontal) delta.x = 0;
        if (!vertical) delta.y = 0;
    }
    if (delta.x == 0 && delta.y == 0) return;
    // The anchored position lives in the parent's space, so the shift goes from view to world to
    // parent. It is converted as a direction, since the origins of those spaces must not matter.
    Vec3 world = v->Transform().LocalToWorld().MultiplyVector(Vec3{delta.x, delta.y, 0});
    Vec3 local = world;
    if (const SceneObject* p = c->Parent()) local = p->Transform().WorldToLocal().MultiplyVector(world);
    RectTransform& t = c->Transform();
    t.SetAnchoredPosition(t.AnchoredPosition() + local.xy());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    const SceneObject* v = ViewObject();
    if (!IsLive() || !content || !v) return;
    // If the pointer cannot be mapped onto the view, the drag never starts and later OnDrag calls
    // are ignored.
    if (!Canvas::ScreenPointToLocalPoint(*v, e.position, Selectable::EventCameraFor(*v), pointerStart_))
        return;
    Rect b = ContentBounds();
    contentStart_ = {b.x, b.y};
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    const SceneObject* v = ViewObject();
    if (!dragging_ || !IsLive() || !content || !v) return;
    Vec2 local;
    if (!Canvas::ScreenPointToLocalPoint(*v, e.position, Selectable::EventCameraFor(*v), local)) return;
    Rect view = ViewBounds(), bounds = ContentBounds();
    // The target is computed from the drag's start rather than the last event, so errors do not
    // add up and the content meets the pointer again after an overshoot.
    Vec2 target = contentStart_ + (local - pointerStart_);
    Vec2 delta = target - Vec2{bounds.x, bounds.y};
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    Vec2 offset = CalculateOffset(view, bounds, delta);
    // This first takes the content back to the edge; Elastic then lets part of the overshoot
    // return. An offset of -100 in a view of 200 ends about 43 past the edge.
    delta += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) delta.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) delta.y -= RubberDelta(offset.y, view.height);
    }
    MoveContent(delta);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::RemapReferences(const CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
    map.Remap(horizontalScrollbar);
    map.Remap(verticalScrollbar);
}

void ScrollRect::OnEnable() {
    auto link = [this](const Ref<Scrollbar>& bar, Ref<Scrollbar>& linked, int& id, int axis) {
        // The linked bar is remembered apart from the public field, so OnDisable removes the
        // listener from the right bar even if the field was reassigned meanwhile.
        linked = bar;
        if (Scrollbar* b = bar.Get())
            id = b->onValueChanged.AddListener(this,
                                               [this, axis](float v) { SetNormalizedPosition(axis, v); });
    };
    link(horizontalScrollbar, linkedH_, linkH_, 0);
    link(verticalScrollbar, linkedV_, linkV_, 1);
    UpdateScrollbars();
    RememberState();
}

void ScrollRect::OnDisable() {
    if (Scrollbar* b = linkedH_.Get()) b->onValueChanged.RemoveListener(linkH_);
    if (Scrollbar* b = linkedV_.Get()) b->onValueChanged.RemoveListener(linkV_);
    linkedH_.Reset();
    linkedV_.Reset();
    dragging_ = false;
    velocity = {};
}

void ScrollRect::RememberState() {
    prevView_ = ViewBounds();
    prevContent_ = ContentBounds();
    // Stays false when there is no content yet, so its first appearance is not reported as a
    // scroll.
    havePrev_ = content != nullptr;
}

void ScrollRect::UpdateScrollbars() {
    if (!content) return;
    Rect view = ViewBounds(), bounds = ContentBounds();
    auto show = [&](Scrollbar* bar, int axis) {
        if (!bar) return;
        float len = Length(bounds, axis);
        // The handle shows the visible share: view 200 over content 500 gives 0.4.
        bar->size = len > 0 ? std::clamp(Length(view, axis) / len, 0.0f, 1.0f) : 1.0f;
        // Setting the value silently keeps the bar from calling back into SetNormalizedPosition.
        bar->SetValueWithoutNotify(NormalizedPosition(axis));
    };
    show(horizontalScrollbar.Get(), 0);
    show(verticalScrollbar.Get(), 1);
}

void ScrollRect::Update(float) {
    if (!content) return;
    // Unscaled time keeps scrolling alive while the game's time scale is slowed or zero.
    float dt = GetRuntime().Time().unscaledDeltaTime;
    Rect view = ViewBounds(), bounds = ContentBounds();
    Vec2 offset = CalculateOffset(view, bounds, {});
    // Rounding in the transforms leaves crumbs; they are no reason to move.
    if (std::fabs(offset.x) < kSettled) offset.x = 0;
    if (std::fabs(offset.y) < kSettled) offset.y = 0;
    if (!dragging_ && dt > 0 && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
        Vec2 delta{};
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = AxisOf(velocity, axis);
            if (movementType == MovementType::Elastic && AxisOf(offset, axis) != 0) {
                float from = Min(bounds, axis);
                float target = from + AxisOf(offset, axis);
                // SmoothDamp also updates `speed`, so a throw that crosses the edge flows into the
                // spring-back. The last bit is snapped, as the approach would otherwise linger.
                float to = SmoothDamp(from, target, speed, elasticity, dt);
                if (std::fabs(target - to) < kSettled) {
                    to = target;
                    speed = 0;
                }
                AxisOf(delta, axis) = to - from;
            } else if (inertia) {
                // The rate is the share of speed left after one second, and the power makes that
                // independent of frame rate: rate 0.25 over 0.5 s leaves half. Below 1 unit per
                // second the content stops.
                speed *= std::pow(decelerationRate, dt);
                if (std::fabs(speed) < 1) speed = 0;
                AxisOf(delta, axis) = speed * dt;
            } else {
                speed = 0;
            }
        }
        // Trims the step so that it ends exactly at the edge.
        if (movementType == MovementType::Clamped) delta += CalculateOffset(view, bounds, delta);
        if (!horizontal) velocity.x = 0;
        if (!vertical) velocity.y = 0;
        MoveContent(delta);
    }
    // Measures how fast the drag moves the content, so that it coasts on after release. The blend
    // smooths out jitter: a move of 4 in 0.02 s is 200 per second, and k = 0.2 takes the velocity
    // from 0 to 40.
    if (dragging_ && inertia && dt > 0) {
        Rect now = ContentBounds();
        Vec2 moved{now.x - prevContent_.x, now.y - prevContent_.y};
        Vec2 wanted = moved / dt;
        float k = std::min(1.0f, dt * 10);
        velocity = velocity + (wanted - velocity) * k;
    }
    // Read again after the moves above. Comparing bounds catches a change from whatever source, be
    // it a drag, a scrollbar, a resize or other code.
    Rect nowView = ViewBounds(), nowContent = ContentBounds();
    if (!havePrev_) {
        // First sight of this content: the baseline, not a change.
        UpdateScrollbars();
    } else if (!(nowView == prevView_) || !(nowContent == prevContent_)) {
        UpdateScrollbars();
        onValueChanged.Invoke(normalizedPosition());
    }
    // Has to come last: the comparison and the drag velocity both need the previous frame's bounds
    // until here.
    RememberState();
}

} // namespace engine
