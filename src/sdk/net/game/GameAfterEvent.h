#pragma once
// A follow-up game the server offers after a reply: its code, ad flags and per-game parts.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameExtends.h"
#include "sdk/net/game/GameServerAds.h"

#include <memory>
#include <string>

namespace QM {

struct GameAfterEvent {
    std::string gameCode;
    std::shared_ptr<GameServerAds> ads;
    std::shared_ptr<GameExtends> extensions;
};

inline void ReadFields(engine::json::Fields& f, GameAfterEvent& r) {
    f.Read("gameCode", r.gameCode).Read("ads", r.ads).Read("extensions", r.extensions);
}

} // namespace QM
