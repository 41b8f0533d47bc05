#pragma once
// The button of the game's screens. A press shrinks it to 0.9 and the release brings it back to 1 (while
// it is interactable and IsAutoScale is on); a click calls OnClick with the button's object and the bound
// argument when it is interactable, and every click, interactable or not, plays the common click sound
// through the click-sound sink (ClickSound).
//
// It replaces the click behaviour of engine::Button: the base's onClick event is not raised. The
// selectable transition is None (no tint or sprite swap of its own), whatever the template says.
#include "engine/ui/widgets/Button.h"

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

class UIEvent : public engine::Button {
    ENGINE_COMPONENT(UIEvent)
  public:
    using EventDelegate = std::function<void(engine::SceneObject* go, const std::any& arg)>;

    // The sound every click plays.
    static constexpr std::string_view ClickSoundPath = "music/通用按钮点击音效";

    UIEvent();
    // A copy keeps the template settings (IsAutoScale, audio) but no handler or bound argument: those
    // are bound at run time to the original's world.
    UIEvent(const UIEvent& other);

    // Argument passed to OnClick.
    std::any args;
    // Sound name given when the button is bound; not played.
    std::string audio;
    EventDelegate OnClick;
    // Press feedback by scaling; a template setting.
    bool IsAutoScale = true;

    // The UIEvent of `go`, added when missing, with `args` = parms and `audio` = au. Null for a null `go`.
    static UIEvent* GetButton(engine::SceneObject* go, std::any parms = {}, std::string au = {});

    // Sets the interactable state to `isDisable` (the name is historical: true makes it interactable).
    void SetDisable(bool isDisable);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;

  protected:
    void Wake() override;
    void OnDisable() override;

  private:
    void RestoreScale();

    // The press shrank the button and the release has not restored it yet.
    bool shrunk_ = false;
};
