#pragma once
// The plainer twin of the ad-offer dialog: it keeps the opener's action; its get button logs, runs the
// action and closes, its close button only closes. Nothing in the program opens it.
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

#include <functional>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

class AdvertisingPanel : public UIPanel {
    ENGINE_COMPONENT(AdvertisingPanel)
  public:
    AdvertisingPanel() = default;
    // A copy takes the template's objects only: the action belongs to the original's opener.
    AdvertisingPanel(const AdvertisingPanel& o) : UIPanel(o), btnClose(o.btnClose), btnGet(o.btnGet) {}

    engine::Ref<engine::SceneObject> btnClose;
    engine::Ref<engine::SceneObject> btnGet;
    // The opener's action of the last feed; empty when it gave none.
    std::function<void()> thisAct;

    // args[0]: the action (std::function<void()>); anything else, or nothing, stores none.
    void OnLoadData(const ObjectArgs& args) override;
    // Logs "等待回调！！" and runs the stored action.
    void LookAdvertising();

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "AdvertisingPanel": the UIPanel properties, `btnClose`, `btnGet`.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;

  private:
    void OnGet();
};
