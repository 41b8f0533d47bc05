#pragma once
// The ticket pop-up (EnumUI 33, template "Common/PopupCashShowPanel"): tells the player that a
// cash-lottery ticket was received. Takes no arguments; both of its buttons track the closing and close
// it into the pool.
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

#include <string_view>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

class PopupCashShowPanel : public UIPanel {
    ENGINE_COMPONENT(PopupCashShowPanel)
  public:
    static constexpr std::string_view kCloseKey = "气泡红包_现金抽奖卷获得展示UI_关闭";

    engine::Ref<engine::SceneObject> btnClose;
    engine::Ref<engine::SceneObject> btnGet;

    // Registers "PopupCashShowPanel": the UIPanel settings, "btnClose" and "btnGet".
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void OnButton();
};
