#pragma once
// The ad-offer dialog: the opener hands it an action (show a video, claim, advance the tutorial) and the
// play button runs it and closes; the close button only closes. During the tutorial the close button is
// hidden and the button backdrop shown, after it the reverse, set again at every feed so that a dialog
// pooled during the tutorial gets its close button back. While it is shown it carries the native ad view
// of its pop-up kind.
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

#include <functional>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

namespace Parlor {

class PopupADCommonPanel : public UIPanel {
    ENGINE_COMPONENT(PopupADCommonPanel)
  public:
    static constexpr const char* kSoundPath = "music/恭喜获得奖励音效";

    PopupADCommonPanel() = default;
    // A copy takes the template's objects only: the action belongs to the original's opener.
    PopupADCommonPanel(const PopupADCommonPanel& o)
        : UIPanel(o), btnClose(o.btnClose), btnPlay(o.btnPlay), btnBG(o.btnBG) {}

    engine::Ref<engine::SceneObject> btnClose;
    engine::Ref<engine::SceneObject> btnPlay;
    // The play button's backdrop.
    engine::Ref<engine::SceneObject> btnBG;
    // The opener's action of the last feed; empty when it gave none.
    std::function<void()> action;

    // args[0]: the action (std::function<void()>); anything else, or nothing, stores none.
    void OnLoadData(const ObjectArgs& args) override;
    // Close button after the tutorial (player stage above 2), backdrop during it.
    void SetBtnTY();

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "Parlor::PopupADCommonPanel": the UIPanel properties, `btnClose`, `btnPlay`, `btnBG`.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    void OnClose();
    void OnPlay();
};

} // namespace Parlor
