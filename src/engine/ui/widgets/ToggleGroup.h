#pragma once
// Makes the toggles that name it as their group mutually exclusive: turning one on turns the others off.
// With allowSwitchOff false the group keeps one toggle on: clicking the toggle that is on leaves it on,
// and when the group (re)enables with none on, the first registered toggle is turned on. Toggles
// register while they are live.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup : public Component {
    ENGINE_COMPONENT(ToggleGroup)
  public:
    bool allowSwitchOff = false;

    ToggleGroup() = default;
    // A copy starts without members: the copied toggles register themselves when they enable.
    ToggleGroup(const ToggleGroup& o) : Component(o), allowSwitchOff(o.allowSwitchOff) {}

    bool AnyTogglesOn() const;
    // The registered toggles that are on, in registration order.
    std::vector<Toggle*> ActiveToggles() const;
    // The registered toggles, in registration order.
    std::vector<Toggle*> Toggles() const;
    // Turns every toggle off, even when the group does not allow switching off.
    void SetAllTogglesOff(bool sendCallback = true);

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Called by a toggle that turned on: turns the other members off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    // With allowSwitchOff false: turns the first member on when none is, and keeps only the first of
    // several that are on.
    void EnsureValidState();

  protected:
    void OnEnable() override;
    void Start() override;

  private:
    void Prune();
    std::vector<Ref<Toggle>> toggles_;
};

} // namespace engine
