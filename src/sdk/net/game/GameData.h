#pragma once
// A reward game's state as the server returns it: the common data and the typed per-game parts (null
// when the reply carries none).
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameDataBase.h"
#include "sdk/net/game/GameExtends.h"

#include <memory>

namespace QM {

struct GameData : GameDataBase {
    std::shared_ptr<GameExtends> extensions;
};

inline void ReadFields(engine::json::Fields& f, GameData& r) {
    ReadFields(f, static_cast<GameDataBase&>(r));
    f.Read("extensions", r.extensions);
}

} // namespace QM
