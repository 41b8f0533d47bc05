#pragma once
// One ticket kind of the slot game: its type, cost and countdown.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct GameLuckySlotTicket {
    std::string type;
    int cost = 0;
    int countdown = 0;
};

inline void ReadFields(engine::json::Fields& f, GameLuckySlotTicket& r) {
    f.Read("type", r.type).Read("cost", r.cost).Read("countdown", r.countdown);
}

} // namespace QM
