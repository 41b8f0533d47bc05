#pragma once
// Reading the game's bus payloads: a cat tile and a cat, by key. The game sends tiles as
// engine::Ref<ItemBox> and cats as std::shared_ptr<Entity>; a plain ItemBox* and an Entity value are read
// too. Null when the key is missing, holds another kind, or the tile is gone.
#include "framework/messages/Notification.h"
#include "game/data/Entity.h"
#include "game/grid/ItemBox.h"

#include <memory>
#include <string_view>

namespace Parlor {

inline ItemBox* TileOf(const Notification& n, std::string_view key) {
    if (const auto* ref = n.GetItemAs<engine::Ref<ItemBox>>(key)) return ref->Get();
    if (const auto* ptr = n.GetItemAs<ItemBox*>(key)) return *ptr;
    return nullptr;
}

inline std::shared_ptr<Entity> CatOf(const Notification& n, std::string_view key) {
    if (const auto* shared = n.GetItemAs<std::shared_ptr<Entity>>(key)) return *shared;
    if (const auto* value = n.GetItemAs<Entity>(key)) return std::make_shared<Entity>(*value);
    return nullptr;
}

} // namespace Parlor
