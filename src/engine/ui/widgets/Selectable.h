#pragma once
// Base of the interactive UI widgets (Button, Toggle, Slider, Scrollbar, InputField).
//
// The selection state follows the pointer and selection events the event system delivers: Disabled while
// not interactable, otherwise Pressed while the pointer is down on it, Selected while selected,
// Highlighted while the pointer is over it, Normal else. A widget is interactable when its own flag is on
// and no enclosing enabled CanvasGroup has interactable off. The transition only records what the state
// looks like: ColorTint gives a tint colour (the target graphic's own colour is left alone), SpriteSwap
// sets the override sprite of the target Image.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/io/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/input/Events.h"

namespace engine {

class Camera;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    ENGINE_COMPONENT(Selectable)
  public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    struct ColorBlock {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color selectedColor{0.96f, 0.96f, 0.96f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1;
    };
    struct SpriteState {
        SpritePtr highlightedSprite;
        SpritePtr pressedSprite;
        SpritePtr selectedSprite;
        SpritePtr disabledSprite;
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    // Defaults to a Graphic on the same object when the component wakes.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    SpriteState spriteState;

    // Live (enabled, object active in the tree).
    bool IsActive() const { return IsLive(); }
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return IsActive() && IsInteractable() && pointerDown_; }
    bool IsHighlighted() const { return IsActive() && IsInteractable() && pointerInside_; }
    // Tint the ColorTint transition gives the current state.
    Color currentTint() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void RemapReferences(const CloneMap& map) override;

    // Camera through which screen points map onto `object` (that of its canvas; null in overlay).
    static const Camera* EventCameraFor(const SceneObject& object);

  protected:
    void Wake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;
    // Applies the transition when the state changed since it was last applied.
    void RefreshTransition();

  private:
    void ApplyTransition(SelectionState s);

    bool pointerDown_ = false;
    bool pointerInside_ = false;
    bool selected_ = false;
    bool applied_ = false;
    SelectionState appliedState_ = SelectionState::Normal;
};

} // namespace engine
