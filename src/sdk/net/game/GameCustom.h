#pragma once
// The custom events game's part of a reply ("GameEvents"): its award.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <memory>

namespace QM {

struct GameCustom {
    std::shared_ptr<GameAward> award;
};

inline void ReadFields(engine::json::Fields& f, GameCustom& r) { f.Read("award", r.award); }

} // namespace QM
