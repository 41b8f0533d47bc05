#pragma once
// A reward game's state as the server returns it: the common data and the typed per-game parts (null
// when the reply carries none).
#include "engine/JsonFields.h"
#include "sdk/net/GameDataBase.h"
#include "sdk/net/GameExtends.h"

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
