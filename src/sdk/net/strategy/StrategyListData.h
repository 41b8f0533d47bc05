#pragma once
// The deciphered configuration of a strategy answer: its business items.
#include "engine/io/JsonFields.h"
#include "sdk/net/strategy/StrategyItem.h"

#include <vector>

namespace QM {

struct StrategyListData {
    std::vector<StrategyItem> items;
};

inline void ReadFields(engine::json::Fields& f, StrategyListData& r) { f.Read("items", r.items); }

} // namespace QM
