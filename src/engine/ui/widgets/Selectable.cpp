/*
 * Derives one selection state from the interactable check and three flags set by pointer and
 * selection events, and applies its look. The event handlers and Update all end in
 * RefreshTransition, which calls ApplyTransition only when the state differs from the one last
 * applied. Only SpriteSwap writes to the target here; a tint is computed on request by
 * currentTint.
 */
#include "engine/ui/widgets/Selectable.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    // Without an owner there is no object to look up groups from, so the widget's own flag decides
    // alone.
    return !OwnerPtr() || CanvasGroup::InteractableAt(Owner());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of the tests is the priority: a selected widget under the pointer shows Selected,
    // not Highlighted, and a press outranks both.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::currentTint() const {
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
    case SelectionState::Normal:
        c = colors.normalColor;
        break;
    case SelectionState::Highlighted:
        c = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colors.pressedColor;
        break;
    case SelectionState::Selected:
        c = colors.selectedColor;
        break;
    case SelectionState::Disabled:
        c = colors.disabledColor;
        break;
    }
    // The multiplier scales alpha too and nothing is clamped here: the default disabled alpha of
    // 0.5 with multiplier 2 becomes 1.
    float m = colors.colorMultiplier;
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    pointerDown_ = true;
    RefreshTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without the interactable check that OnPointerDown makes, so a widget disabled during
    // a press does not stay pressed.
    pointerDown_ = false;
    RefreshTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshTransition();
}

void Selectable::OnSelect(BaseEventData&) {
    selected_ = true;
    RefreshTransition();
}

void Selectable::OnDeselect(BaseEventData&) {
    selected_ = false;
    RefreshTransition();
}

void Selectable::RemapReferences(const CloneMap& map) { map.Remap(targetGraphic); }

const Camera* Selectable::EventCameraFor(const SceneObject& object) {
    const Canvas* c = Canvas::Enclosing(object);
    return c ? c->EventCamera() : nullptr;
}

void Selectable::Wake() {
    // A target that is already set is kept.
    if (!targetGraphic) targetGraphic = Owner().Get<Graphic>();
}

void Selectable::OnEnable() {
    // Forces the next refresh to apply even if the state equals the one remembered from before.
    applied_ = false;
    RefreshTransition();
}

void Selectable::OnDisable() {
    // Drops the flags so that a release, exit or deselect that arrives while disabled is not
    // needed to clear them.
    pointerDown_ = false;
    pointerInside_ = false;
    selected_ = false;
    // Leave the sprite as it is at rest.
    ApplyTransition(SelectionState::Normal);
    applied_ = false;
}

// Polled because the interactable flag and the enclosing groups can change without any event
// reaching this widget.
void Selectable::Update(float) { RefreshTransition(); }

void Selectable::RefreshTransition() {
    SelectionState s = currentSelectionState();
    if (applied_ && s == appliedState_) return;
    applied_ = true;
    appliedState_ = s;
    ApplyTransition(s);
}

void Selectable::ApplyTransition(SelectionState s) {
    if (transition != Transition::SpriteSwap) return;
    // Sprites can only be swapped on an Image; any other graphic, or none, is left untouched.
    auto* image = dynamic_cast<Image*>(targetGraphic.Get());
    if (!image) return;
    switch (s) {
    case SelectionState::Normal:
        image->overrideSprite = nullptr;
        break;
    case SelectionState::Highlighted:
        image->overrideSprite = spriteState.highlightedSprite;
        break;
    case SelectionState::Pressed:
        image->overrideSprite = spriteState.pressedSprite;
        break;
    case SelectionState::Selected:
        image->overrideSprite = spriteState.selectedSprite;
        break;
    case SelectionState::Disabled:
        image->overrideSprite = spriteState.disabledSprite;
        break;
    }
}

} // namespace engine
