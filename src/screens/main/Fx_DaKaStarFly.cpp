/*
 * Switching the object on plays its clip; the clip's "AnimStop" event then runs the stored action
 * and switches the object off again.
 */
#include "screens/main/Fx_DaKaStarFly.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <exception>
#include <string>

void Fx_DaKaStarFly::Start() {
    _thisAni = Owner().Get<engine::Animation>();
    Owner().SetActive(false);
}

// The action stays stored after it has run, so later showings run it again until CallBack replaces
// it.
void Fx_DaKaStarFly::CallBack(std::function<void()> act) { _thisAct = std::move(act); }

void Fx_DaKaStarFly::StartAnimation() { Owner().SetActive(true); }

void Fx_DaKaStarFly::AnimStop() {
    if (_thisAct) {
        // A copy runs: the action may store a new one.
        const std::function<void()> act = _thisAct;
        // An exception is logged and stops here, so the object is still hidden.
        try {
            act();
        } catch (const std::exception& e) {
            engine::Log::Exception(std::string("Fx_DaKaStarFly: the end action threw: ") + e.what());
        }
    }
    // The hide comes last, so a StartAnimation made inside the action does not keep the object
    // shown.
    Owner().SetActive(false);
}

bool Fx_DaKaStarFly::OnAnimationEvent(std::string_view function) {
    if (function != "AnimStop") return false;
    AnimStop();
    return true;
}

void Fx_DaKaStarFly::RemapReferences(const engine::CloneMap& map) { map.Remap(_thisAni); }

void Fx_DaKaStarFly::Register(engine::ComponentRegistry& registry) {
    registry.Register<Fx_DaKaStarFly>("Fx_DaKaStarFly");
}
