#pragma once
// The red-envelope wheel's part of a reply ("GameTurnTable__new", "GameTurnTable"): its cells, the free
// spins of the day and the spins left.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/TurnTableAward.h"
#include "sdk/net/game/TurntableTiems.h"

#include <memory>
#include <vector>

namespace QM {

struct GameTurntable {
    std::vector<MoneySystem::TurnTableAward> awards;
    std::shared_ptr<TurntableTiems> tiems;
    int remainsTimes = 0;
};

inline void ReadFields(engine::json::Fields& f, GameTurntable& r) {
    f.Read("awards", r.awards).Read("tiems", r.tiems).Read("remainsTimes", r.remainsTimes);
}

} // namespace QM
