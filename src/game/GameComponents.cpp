#include "game/GameComponents.h"

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/PropertyReader.h"
#include "game/Effect_BlendCat.h"
#include "game/Game.h"
#include "game/Grid.h"
#include "game/ItemBox.h"

void RegisterGameComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<Parlor::Game>("Parlor::Game", [](Parlor::Game& c, const engine::PropertyReader& p) {
        if (p.Has("camera")) c.camera = p.Component<engine::Camera>("camera");
    });
    registry.Register<Grid>("Grid", [](Grid& c, const engine::PropertyReader& p) {
        c.catLevel = p.Int("catLevel", c.catLevel);
    });
    RegisterEffectComponents();
    Parlor::RegisterTileComponents();
}
