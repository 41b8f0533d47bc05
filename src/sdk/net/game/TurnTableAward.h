#pragma once
// One cell of a game wheel as the server sends it: award id (the winning cell is found by it), kind,
// currency ("GOLD" coins, "YUANBAO" ingots, else another prize), amount, how it is shown, caption and
// reward id.
#include "engine/io/JsonFields.h"

#include <string>

namespace MoneySystem {

struct TurnTableAward {
    int id = 0;
    int awardType = 0;
    std::string currency;
    float amount = 0;
    int showType = 0;
    std::string title;
    std::string rewardId;
};

inline void ReadFields(engine::json::Fields& f, TurnTableAward& r) {
    f.Read("id", r.id)
        .Read("awardType", r.awardType)
        .Read("currency", r.currency)
        .Read("amount", r.amount)
        .Read("showType", r.showType)
        .Read("title", r.title)
        .Read("rewardId", r.rewardId);
}

} // namespace MoneySystem
