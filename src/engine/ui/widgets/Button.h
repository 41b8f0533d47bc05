#pragma once
// A push button: a click on it (pointer down and up on the same object, delivered by the event system as
// OnPointerClick) raises onClick while the button is active and interactable. The handlers are virtual so
// that game buttons can add their own press behaviour; an override that still wants the click calls
// Button::OnPointerClick.
#include "engine/ui/input/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button)
  public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;

  protected:
    // Raises onClick when the button can be pressed.
    virtual void Press();
};

} // namespace engine
