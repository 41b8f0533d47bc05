#pragma once
// A reward game's state with the per-game parts kept as sent: `extensions` is a free JSON object whose
// members are read by name (for a custom bubble game the member named by its game code). Used where the
// game code is not one of the typed ones.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameDataBase.h"

#include <nlohmann/json.hpp>

namespace QM {

struct GameDataDynamic : GameDataBase {
    nlohmann::json extensions;
};

inline void ReadFields(engine::json::Fields& f, GameDataDynamic& r) {
    ReadFields(f, static_cast<GameDataBase&>(r));
    f.Read("extensions", r.extensions);
}

} // namespace QM
