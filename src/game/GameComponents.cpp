#include "game/GameComponents.h"

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/PropertyReader.h"
#include "game/Effect_BlendCat.h"
#include "game/Game.h"

void RegisterGameComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<Parlor::Game>("Parlor::Game", [](Parlor::Game& c, const engine::PropertyReader& p) {
        if (p.Has("camera")) c.camera = p.Component<engine::Camera>("camera");
    });
    RegisterEffectComponents();
}
