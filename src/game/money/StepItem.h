#pragma once
// The server's walking-step award record (the value "stepAward" of the "GameLanternCat" reply). The game
// reads only the range of the walking distance after which a claim is made; the rest is carried.
#include "engine/io/JsonFields.h"

#include <cstdint>
#include <string>

namespace MoneySystem {

struct StepItem {
    std::string id;
    std::int32_t awardType = 0;
    std::string currency;
    float amount = 0;
    std::int32_t extra = 0;
    std::int32_t amountType = 0;
    std::string ac;
    std::int32_t amountMin = 0;
    std::int32_t amountMax = 0;
    std::int32_t times = 0;
    std::int32_t rangeMin = 0;
    std::int32_t rangeMax = 0;
};

inline void ReadFields(engine::json::Fields& f, StepItem& r) {
    f.Read("id", r.id)
        .Read("awardType", r.awardType)
        .Read("currency", r.currency)
        .Read("amount", r.amount)
        .Read("extra", r.extra)
        .Read("amountType", r.amountType)
        .Read("ac", r.ac)
        .Read("amountMin", r.amountMin)
        .Read("amountMax", r.amountMax)
        .Read("times", r.times)
        .Read("rangeMin", r.rangeMin)
        .Read("rangeMax", r.rangeMax);
}

} // namespace MoneySystem
