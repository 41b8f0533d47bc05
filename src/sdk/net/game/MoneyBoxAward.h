#pragma once
// One award line of the savings pot, every member as the server's text.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct MoneyBoxAward {
    std::string awardType;
    std::string currency;
    std::string amount;
    std::string awardMax;
    std::string awardMin;
};

inline void ReadFields(engine::json::Fields& f, MoneyBoxAward& r) {
    f.Read("awardType", r.awardType)
        .Read("currency", r.currency)
        .Read("amount", r.amount)
        .Read("awardMax", r.awardMax)
        .Read("awardMin", r.awardMin);
}

} // namespace QM
