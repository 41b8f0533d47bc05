/*
 * Turns a bar value and a handle size into handle anchors, and turns pointer drags back into
 * values. Drags and setters pass through Set, which snaps the value, places the handle and may
 * raise the event. Update compares the last drawn value, size and direction with the current ones,
 * so edits to the public fields also reach the handle.
 */
#include "engine/ui/widgets/Scrollbar.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Scrollbar::Snap(float v) const {
    // std::clamp lets NaN through, so it is replaced first.
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps > 1) {
        float steps = static_cast<float>(numberOfSteps - 1);
        // With 5 steps, 0.3 * 4 = 1.2 rounds to 1 and gives 0.25.
        v = std::round(v * steps) / steps;
    }
    return v;
}

float Scrollbar::value() const { return Snap(value_); }

float Scrollbar::clampedSize() const { return std::isnan(size) ? 0 : std::clamp(size, 0.0f, 1.0f); }

int Scrollbar::Axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

void Scrollbar::Set(float v, bool sendCallback) {
    float before = value();
    value_ = Snap(v);
    UpdateVisuals();
    if (sendCallback && value_ != before) onValueChanged.Invoke(value_);
}

void Scrollbar::UpdateVisuals() {
    shownValue_ = value();
    shownSize_ = clampedSize();
    shownDirection_ = direction;
    SceneObject* handle = handleRect.Get();
    if (!handle) return;
    // The value covers only the space the handle leaves free: value 0.25 at size 0.2 gives 0.2, so
    // the handle spans 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    float pos = shownValue_ * (1 - shownSize_);
    float from = ReverseValue() ? 1 - pos - shownSize_ : pos;
    RectTransform& t = handle->Transform();
    Vec2 mn = t.AnchorMin(), mx = t.AnchorMax();
    (Axis() == 0 ? mn.x : mn.y) = from;
    (Axis() == 0 ? mx.x : mx.y) = from + shownSize_;
    t.SetAnchorMin(mn);
    t.SetAnchorMax(mx);
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    // Stays zero when the press missed the handle, so the drag then centres the handle on the
    // pointer.
    grabOffset_ = {};
    const SceneObject* handle = handleRect.Get();
    if (!handle || !IsActive() || !IsInteractable()) return;
    const Camera* cam = EventCameraFor(*handle);
    Vec2 local;
    if (Canvas::RectangleContainsScreenPoint(*handle, e.pressPosition, cam) &&
        Canvas::ScreenPointToLocalPoint(*handle, e.pressPosition, cam, local))
        grabOffset_ = local - handle->Transform().LocalRect().center();
}

void Scrollbar::OnDrag(PointerEventData& e) {
    const SceneObject* handle = handleRect.Get();
    if (!handle || !IsActive() || !IsInteractable()) return;
    const SceneObject* area = handle->Parent();
    if (!area) return;
    Vec2 local;
    if (!Canvas::ScreenPointToLocalPoint(*area, e.position, EventCameraFor(*area), local)) return;
    Rect r = area->Transform().LocalRect();
    int axis = Axis();
    float length = axis == 0 ? r.width : r.height;
    float remaining = length * (1 - clampedSize());
    // A handle that fills the bar has nowhere to go, and the division below needs a positive
    // length.
    if (remaining <= 0) return;
    // Where the handle's lower edge would be with the grab point under the pointer.
    float edge = axis == 0 ? local.x - grabOffset_.x - r.x : local.y - grabOffset_.y - r.y;
    // From centre to lower edge: on a bar 100 long with size 0.2, a centre at 50 gives edge 40,
    // and 40 / 80 is value 0.5.
    edge -= length * clampedSize() / 2;
    float v = std::clamp(edge / remaining, 0.0f, 1.0f);
    SetValue(ReverseValue() ? 1 - v : v);
}

void Scrollbar::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(handleRect);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Scrollbar::Update(float dt) {
    Selectable::Update(dt);
    if (value() != shownValue_ || clampedSize() != shownSize_ || direction != shownDirection_)
        UpdateVisuals();
}

} // namespace engine
