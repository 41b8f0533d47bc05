#include "framework/ui/UIEvent.h"

#include "framework/ResManager.h"
#include "framework/ui/ClickSound.h"

#include "engine/core/SceneObject.h"

#include <utility>

namespace {
constexpr float kPressedScale = 0.9f;
}

UIEvent::UIEvent() { transition = Transition::None; }

UIEvent::UIEvent(const UIEvent& other)
    : engine::Button(other), audio(other.audio), IsAutoScale(other.IsAutoScale) {}

UIEvent* UIEvent::GetButton(engine::SceneObject* go, std::any parms, std::string au) {
    if (!go) return nullptr;
    UIEvent* button = go->GetOrAdd<UIEvent>();
    button->args = std::move(parms);
    button->audio = std::move(au);
    return button;
}

void UIEvent::SetDisable(bool isDisable) { interactable = isDisable; }

void UIEvent::Wake() {
    engine::Button::Wake();
    transition = Transition::None;
}

void UIEvent::OnPointerDown(engine::PointerEventData& e) {
    engine::Button::OnPointerDown(e);
    if (IsInteractable() && IsAutoScale) {
        Owner().Transform().SetLocalScale({kPressedScale, kPressedScale, kPressedScale});
        shrunk_ = true;
    }
}

void UIEvent::OnPointerUp(engine::PointerEventData& e) {
    engine::Button::OnPointerUp(e);
    // A button that turned non-interactable (or stopped auto-scaling) while pressed still gets back the
    // scale its press took away.
    if ((IsInteractable() && IsAutoScale) || shrunk_) RestoreScale();
}

void UIEvent::OnPointerClick(engine::PointerEventData&) {
    if (IsInteractable() && OnClick) {
        // Held by value: the handler may rebind this button.
        EventDelegate handler = OnClick;
        std::any arg = args;
        handler(&Owner(), arg);
    }
    if (ClickSound::HasSink()) ClickSound::Play(ResManager::Instance().LoadAudio(ClickSoundPath));
}

void UIEvent::OnDisable() {
    engine::Button::OnDisable();
    // The release of a press never arrives once the object is deactivated.
    if (shrunk_) RestoreScale();
}

void UIEvent::RestoreScale() {
    Owner().Transform().SetLocalScale({1, 1, 1});
    shrunk_ = false;
}
