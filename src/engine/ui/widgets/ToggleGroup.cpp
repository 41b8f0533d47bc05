/*
 * Holds references to member toggles and keeps at most one on when a member reports that it was
 * turned on. The switching itself runs through each toggle's own setter, which calls back into the
 * group, so both sides depend on each other's order of steps.
 */
#include "engine/ui/widgets/ToggleGroup.h"

#include "engine/ui/widgets/Toggle.h"

#include <algorithm>

namespace engine {

void ToggleGroup::Prune() {
    std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    // Selects members that are on; whether they are live is not checked.
    for (auto& t : toggles_)
        if (t && t->isOn()) out.push_back(t.Get());
    return out;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t) out.push_back(t.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool saved = allowSwitchOff;
    // Lifted for the loop, because the last toggle to go off would otherwise find none on and turn
    // itself back on.
    allowSwitchOff = true;
    // Toggles() returns a separate list, so callbacks that register or unregister members do not
    // disturb this loop.
    for (Toggle* t : Toggles()) {
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = saved;
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // Drops references that no longer resolve before the duplicate check.
    Prune();
    for (auto& t : toggles_)
        if (t.Get() == &toggle) return;
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    for (Toggle* t : Toggles()) {
        if (t == &toggle) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff) return;
    std::vector<Toggle*> members = Toggles();
    if (members.empty()) return;
    std::vector<Toggle*> on = ActiveToggles();
    // With none on, the first registered member is turned on; with several on, the first of those
    // stays.
    if (on.empty()) {
        members.front()->SetIsOn(true);
    } else if (on.size() > 1) {
        NotifyToggleOn(*on.front());
    }
}

void ToggleGroup::OnEnable() { EnsureValidState(); }

// Repeats the check for members that were not yet registered when OnEnable ran.
void ToggleGroup::Start() { EnsureValidState(); }

} // namespace engine
