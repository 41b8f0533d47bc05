/*
 * Connects component names used in templates to the C++ types behind them. Each entry pairs a name
 * with a loader that copies properties from a PropertyReader into the component, and some modules
 * add their entries through register functions of their own.
 */
#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Camera.h"
#include "game/Game.h"
#include "game/fx/RewardConllectItem.h"
#include "game/fx/ViewTransition.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/Grid.h"
#include "game/grid/ItemBox.h"
#include "game/grid/NoOperation.h"
#include "game/grid/catAnimation.h"
#include "game/rewards/BubbleAwardMgr.h"
#include "game/rewards/PopupRedMgr.h"

void RegisterGameComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<Parlor::Game>("Parlor::Game", [](Parlor::Game& c, const engine::PropertyReader& p) {
        // A template without this property leaves the camera reference as it was.
        if (p.Has("camera")) c.camera = p.Component<engine::Camera>("camera");
    });
    // The component's current catLevel is passed as the fallback, so a missing property keeps the
    // default.
    registry.Register<Grid>(
        "Grid", [](Grid& c, const engine::PropertyReader& p) { c.catLevel = p.Int("catLevel", c.catLevel); });
    RegisterEffectComponents();
    Parlor::RegisterTileComponents();
    registry.Register<NoOperation>("NoOperation", [](NoOperation& c, const engine::PropertyReader& p) {
        c.GuidanceImag = p.Object("GuidanceImag");
        c.GridObj = p.Object("GridObj");
        c.BuyObj = p.Object("BuyObj");
        c.RecycleObj = p.Object("RecycleObj");
    });
    // It has no properties to read, but still needs an entry to be found by name.
    registry.Register<Parlor::PopupRedMgr>("Parlor::PopupRedMgr",
                                           [](Parlor::PopupRedMgr&, const engine::PropertyReader&) {});
    Parlor::RegisterBubbleComponents();
    Parlor::RegisterCatComponents();
    SDKWrapper::RewardConllectItem::Register(registry);
    SDKWrapper::ViewTransition::Register(registry);
}
