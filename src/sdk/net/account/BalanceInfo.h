#pragma once
// One reward balance as the servers report it: the award type (0 red-packet coins, 3 gold ingots, 8
// money, ...), its currency text and the amount in units of 1/10000 yuan.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

class BalanceInfo {
  public:
    int awardType = 0;
    std::string currency;
    float amount = 0;
};

inline void ReadFields(engine::json::Fields& f, BalanceInfo& r) {
    f.Read("awardType", r.awardType).Read("currency", r.currency).Read("amount", r.amount);
}

} // namespace QM
