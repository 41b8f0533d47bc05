#pragma once
// The amount pop-up (EnumUI 34, template "Common/PopupShowPanel"): shows one amount text, formatted by
// the opener, and closes into the pool on its button. Arguments: [the amount text (std::string)]; any
// other type leaves the text empty, an empty array leaves it as it was.
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

namespace engine {
class ComponentRegistry;
class SceneObject;
class Text;
} // namespace engine

class PopupShowPanel : public UIPanel {
    ENGINE_COMPONENT(PopupShowPanel)
  public:
    engine::Ref<engine::Text> drawText;
    engine::Ref<engine::SceneObject> btnClose;

    void OnLoadData(const ObjectArgs& args) override;

    // Registers "PopupShowPanel": the UIPanel settings, "drawText" and "btnClose".
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;
};
