#pragma once
// One balance of the balance reply: its symbol, the amount and the asset type ("GOLD" red-packet coins,
// "YUANBAO" gold ingots, or another asset the client does not keep).
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct CNAccountData {
    std::string symbol;
    float currentCoin = 0;
    std::string coinAssetType;
};

inline void ReadFields(engine::json::Fields& f, CNAccountData& r) {
    f.Read("symbol", r.symbol).Read("currentCoin", r.currentCoin).Read("coinAssetType", r.coinAssetType);
}

} // namespace QM
