/*
 * Defines the cat tile, whose one piece of state set here is the entity it shows.
 */
#include "game/ItemBox.h"

namespace Parlor {

// Placeholder bodies; the tile work replaces this file.
ItemBox::ItemBox(const ItemBox& o) : engine::Component(o) {}
// Taken by value and moved, so the tile shares ownership of the entity.
void ItemBox::Init(std::shared_ptr<Entity> e) { entity = std::move(e); }
void ItemBox::ReturnToTheOrigin() {}
void ItemBox::OnBeginDrag(engine::PointerEventData&) {}
void ItemBox::OnDrag(engine::PointerEventData&) {}
void ItemBox::OnEndDrag(engine::PointerEventData&) {}
void ItemBox::Start() {}
void ItemBox::Update(float) {}
void ItemBox::RemapReferences(const engine::CloneMap&) {}
void RegisterTileComponents() {}

} // namespace Parlor
