#pragma once
// The award of one daily task.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct GameDailyTaskAward {
    std::string id;
    int awardType = 0;
    std::string currency;
    float amount = 0;
};

inline void ReadFields(engine::json::Fields& f, GameDailyTaskAward& r) {
    f.Read("id", r.id).Read("awardType", r.awardType).Read("currency", r.currency).Read("amount", r.amount);
}

} // namespace QM
