#pragma once
// The cash wheel's part of a reply ("GameTurnTable__cash"): the prize of a claim, the wheel's cells,
// the tickets a spin needs and the tickets held.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"
#include "sdk/net/game/TurnTableAward.h"

#include <memory>
#include <vector>

namespace MoneySystem {

struct GameTurnTable__CashEntity {
    std::shared_ptr<QM::GameAward> awards;
    std::vector<TurnTableAward> cashAwards;
    int tiems = 0;
    int tickets = 0;
    int useProbability = 0;
    int remainsTimes = 0;
    int haveTickets = 0;
};

inline void ReadFields(engine::json::Fields& f, GameTurnTable__CashEntity& r) {
    f.Read("awards", r.awards)
        .Read("cashAwards", r.cashAwards)
        .Read("tiems", r.tiems)
        .Read("tickets", r.tickets)
        .Read("useProbability", r.useProbability)
        .Read("remainsTimes", r.remainsTimes)
        .Read("haveTickets", r.haveTickets);
}

} // namespace MoneySystem
