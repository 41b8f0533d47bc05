#pragma once
// An on/off switch. A click flips it (while active and interactable) and raises onValueChanged with the
// new value. In a group, turning it on turns the other members off, and in a group that does not allow
// switching off, clicking it while on keeps it on (onValueChanged still reports true).
// The checkmark `graphic` follows the value: its object is active and its alpha restored while on,
// inactive and at alpha 0 while off (when the graphic sits on the toggle's own object only the alpha
// changes).
#include "engine/ui/input/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Toggle)
  public:
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    // Same group rules, no onValueChanged.
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    ToggleGroup* group() const { return group_.Get(); }
    // Leaves the previous group and joins the new one (registration happens while the toggle is live).
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void InternalToggle();

  private:
    void Set(bool on, bool sendCallback);
    void ShowGraphic();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    float graphicAlpha_ = -1; // alpha of the checkmark before it was hidden (-1: not hidden by us)
};

} // namespace engine
