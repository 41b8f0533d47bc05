#pragma once
// The check-in star effect of the main screen: an object whose clip plays when it is shown and ends with
// the animation event "AnimStop". When it first starts it takes its animation and hides itself; the main
// screen stores the action to run at the clip's end (CallBack) and shows it (StartAnimation). At the end
// the action runs and the object hides; showing it again replays the clip.
#include "engine/anim/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <string_view>

namespace engine {
class ComponentRegistry;
}

class Fx_DaKaStarFly : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(Fx_DaKaStarFly)
  public:
    Fx_DaKaStarFly() = default;
    // A copy keeps no action: it belongs to the original's run.
    Fx_DaKaStarFly(const Fx_DaKaStarFly& o) : engine::Component(o), _thisAni(o._thisAni) {}

    engine::Ref<engine::Animation> _thisAni;
    std::function<void()> _thisAct;

    void CallBack(std::function<void()> act);
    void StartAnimation();
    // The clip's end: the stored action, then the object hides.
    void AnimStop();

    bool OnAnimationEvent(std::string_view function) override;
    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "Fx_DaKaStarFly" (no properties) with the template loader.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;
};
