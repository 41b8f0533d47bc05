#pragma once
// The slot game's part of a reply ("GameLuckySlot"): awards and ticket kinds.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"
#include "sdk/net/game/GameLuckySlotTicket.h"

#include <vector>

namespace QM {

struct GameLuckySlot {
    std::vector<GameAward> awards;
    std::vector<GameLuckySlotTicket> tickets;
};

inline void ReadFields(engine::json::Fields& f, GameLuckySlot& r) {
    f.Read("awards", r.awards).Read("tickets", r.tickets);
}

} // namespace QM
