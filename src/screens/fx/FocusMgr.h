#pragma once
// Attention halos on the main screen's buttons: a rotating light (kind 0) or a swaying label (kind 1),
// one per target name, made on the first SetFocus of a target and switched on and off by that name.
//
// A halo is a child of its target, so it goes when the target is destroyed; its entry then counts as
// absent and the next SetFocus makes a new one. A kind without a template logs the loader's missing-resource
// error and records nothing.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

class FocusMgr : public engine::Component {
    ENGINE_COMPONENT(FocusMgr)
  public:
    // Receives the halo object.
    using HaloAction = std::function<void(engine::SceneObject*)>;

    FocusMgr() = default;
    // A copy starts without halos: they belong to the original's targets.
    FocusMgr(const FocusMgr& o) : engine::Component(o) {}

    // Target object name -> its halo object.
    std::map<std::string, engine::Ref<engine::SceneObject>> halo;

    // Shows the halo of kind `ty` on `parn` (made at world position `ve3`, local scale 1, when the target's
    // name has none), then calls `act` with it.
    void SetFocus(engine::SceneObject* parn, engine::Vec3 ve3, int ty, const HaloAction& act = {});
    // Calls `act` with the halo of `name`, then shows (`b`) or hides it; nothing when the name has none.
    void SetHaloAct(const std::string& name, bool b, const HaloAction& act = {});
    // Destroys the halo of `name` and forgets it.
    void DeleHalo(const std::string& name);
    // The template of a halo kind: "Effect/Fx_RotateLight2", "Effect/drawImage", "Effect/" for others.
    static std::string GetPath(int hintTY);

    // Registers "FocusMgr" (no properties) with the template loader.
    static void Register(engine::ComponentRegistry& registry);

  private:
    // The live halo of `name`; an entry whose object is gone is dropped.
    engine::SceneObject* Find(const std::string& name);
};
