/*
 * Keeps an on/off flag, shows it through a graphic and settles it with an optional group. Clicks
 * and setters meet in Set, which applies the group's rules before showing the graphic and raising
 * the event. The toggle is registered with its group only while enabled.
 */
#include "engine/ui/widgets/Toggle.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/widgets/ToggleGroup.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get(); old && old != group) old->UnregisterToggle(*this);
    group_.Reset(group);
    // An inactive toggle only remembers the group; OnEnable registers it later.
    if (!group || !IsActive()) return;
    group->RegisterToggle(*this);
    if (isOn_ && group->IsLive()) group->NotifyToggleOn(*this);
}

void Toggle::Set(bool on, bool sendCallback) {
    if (isOn_ == on) return;
    // Stored before the group is told: the others, while switching off, ask AnyTogglesOn and would
    // turn back on if this one did not count yet.
    isOn_ = on;
    ToggleGroup* g = group_.Get();
    if (g && g->IsLive() && IsActive()) {
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(*this, sendCallback);
        }
    }
    ShowGraphic();
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    Graphic* g = graphic.Get();
    if (!g) return;
    if (isOn_) {
        if (graphicAlpha_ >= 0) g->SetAlpha(graphicAlpha_);
        graphicAlpha_ = -1;
    } else if (graphicAlpha_ < 0) {
        // Saved only on the first hide, since a repeated call would record the 0 set below as the
        // alpha to restore.
        graphicAlpha_ = g->Alpha();
        g->SetAlpha(0);
    }
    // Deactivating the toggle's own object would make it inactive, and InternalToggle would then
    // ignore clicks.
    if (g->OwnerPtr() && g->OwnerPtr() != OwnerPtr()) g->Owner().SetActive(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) { InternalToggle(); }

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(graphic);
    map.Remap(group_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.Get()) {
        g->RegisterToggle(*this);
        if (isOn_ && g->IsLive()) g->NotifyToggleOn(*this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(*this);
    Selectable::OnDisable();
}

} // namespace engine
