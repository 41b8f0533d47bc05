#pragma once
// One award of a reward-game reply: its kind in the balance codes (0 coins, 3 gold ingots, 8 money, ...),
// the currency label, the amount, the day it belongs to, its id, whether it was won and whether it is the
// first of its kind.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct GameAward {
    int awardType = 0;
    std::string currency;
    float amount = 0;
    int day = 0;
    std::string id{};
    bool hit = false;
    bool isNew = false;
};

inline void ReadFields(engine::json::Fields& f, GameAward& r) {
    f.Read("awardType", r.awardType)
        .Read("currency", r.currency)
        .Read("amount", r.amount)
        .Read("day", r.day)
        .Read("id", r.id)
        .Read("hit", r.hit)
        .Read("isNew", r.isNew);
}

} // namespace QM
