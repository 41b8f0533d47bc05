/*
 * Maps a value in a range to fill and handle anchors, and pointer positions back to values.
 * Presses and drags go through UpdateDrag to SetNormalizedValue and on to Set, which clamps,
 * redraws and then raises the event if the value changed. Reads clamp again, because the range
 * fields are public and may change after the value was stored.
 */
#include "engine/ui/widgets/Slider.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::ClampValue(float v) const {
    // The limits may be given in either order; std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const { return ClampValue(value_); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (NearlyEqual(minValue, maxValue, 0)) return 0;
    // Also works for a range that runs downwards: from 10 to 0, value 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n)) n = 0;
    SetValue(Lerp(minValue, maxValue, std::clamp(n, 0.0f, 1.0f)));
}

int Slider::Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

void Slider::Set(float v, bool sendCallback) {
    // Taken before the store and already clamped, so setting a value that clamps to the current
    // one raises no event.
    float before = value();
    value_ = ClampValue(v);
    UpdateVisuals();
    if (sendCallback && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    shownNormalized_ = n;
    shownDirection_ = direction;
    int axis = Axis();
    // Changes one component of a copy, so the anchors across the slide direction keep their
    // values.
    auto setAxis = [axis](Vec2 v, float x) {
        (axis == 0 ? v.x : v.y) = x;
        return v;
    };
    if (SceneObject* fill = fillRect.Get()) {
        RectTransform& t = fill->Transform();
        // The fill grows from the end where the value is lowest: at 0.3 it spans 0 to 0.3, or 0.7
        // to 1 when reversed.
        float from = ReverseValue() ? 1 - n : 0;
        float to = ReverseValue() ? 1 : n;
        t.SetAnchorMin(setAxis(t.AnchorMin(), from));
        t.SetAnchorMax(setAxis(t.AnchorMax(), to));
    }
    if (SceneObject* handle = handleRect.Get()) {
        RectTransform& t = handle->Transform();
        float at = ReverseValue() ? 1 - n : n;
        t.SetAnchorMin(setAxis(t.AnchorMin(), at));
        t.SetAnchorMax(setAxis(t.AnchorMax(), at));
    }
}

const SceneObject* Slider::SlideArea() const {
    // The handle's parent comes first because the handle's anchors are fractions of that rect, so
    // pointer and handle share one scale.
    if (const SceneObject* h = handleRect.Get(); h && h->Parent()) return h->Parent();
    if (const SceneObject* f = fillRect.Get(); f && f->Parent()) return f->Parent();
    return OwnerPtr();
}

void Slider::UpdateDrag(const PointerEventData& e) {
    const SceneObject* area = SlideArea();
    if (!area) return;
    Vec2 local;
    if (!Canvas::ScreenPointToLocalPoint(*area, e.position, EventCameraFor(*area), local)) return;
    Rect r = area->Transform().LocalRect();
    int axis = Axis();
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // Distance from the area's lower edge, less the grab offset: 50 along a width of 200 gives
    // 0.25, or 0.75 when reversed.
    float p = axis == 0 ? local.x - handleOffset_.x - r.x : local.y - handleOffset_.y - r.y;
    float n = std::clamp(p / size, 0.0f, 1.0f);
    SetNormalizedValue(ReverseValue() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsActive() || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    // Reset on each press, so an offset from an earlier handle grab does not shift a press on the
    // track.
    handleOffset_ = {};
    const SceneObject* handle = handleRect.Get();
    const Camera* cam = EventCameraFor(*OwnerPtr());
    if (handle && Canvas::RectangleContainsScreenPoint(*handle, e.position, cam)) {
        // Grabbing the handle keeps it under the pointer where it was grabbed instead of centring it.
        Vec2 local;
        if (Canvas::ScreenPointToLocalPoint(*handle, e.position, cam, local))
            handleOffset_ = local - handle->Transform().LocalRect().center();
        // A press on the handle leaves the value alone; only a following drag moves it.
        return;
    }
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsActive() || !IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(fillRect);
    map.Remap(handleRect);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings the stored value into the current range without raising onValueChanged.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

void Slider::Update(float dt) {
    Selectable::Update(dt);
    // Comparing the normalized value catches range edits that leave the value itself alone: 5 in
    // 0..10 sits at 0.5, but in 0..20 at 0.25.
    if (normalizedValue() != shownNormalized_ || direction != shownDirection_) UpdateVisuals();
}

} // namespace engine
