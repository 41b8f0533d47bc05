#pragma once
// The savings pot's part of a reply ("GameMoneyBox"): its award lines and limits, the gold and ingots it
// holds, whether yesterday's earnings were collected ("0": not yet) and those earnings; the numbers are
// integer texts as the server writes them.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/MoneyBoxAward.h"
#include "sdk/net/game/MoneyBoxAwardLimit.h"

#include <memory>
#include <string>
#include <vector>

namespace QM {

struct GameMoneyBox {
    std::vector<MoneyBoxAward> award;
    std::shared_ptr<MoneyBoxAwardLimit> limit;
    std::string haveGold;
    std::string haveYuanbao;
    std::string taked;
    std::string goldYesterday;
    std::string yuanbaoYesterday;
};

inline void ReadFields(engine::json::Fields& f, GameMoneyBox& r) {
    f.Read("award", r.award)
        .Read("limit", r.limit)
        .Read("haveGold", r.haveGold)
        .Read("haveYuanbao", r.haveYuanbao)
        .Read("taked", r.taked)
        .Read("goldYesterday", r.goldYesterday)
        .Read("yuanbaoYesterday", r.yuanbaoYesterday);
}

} // namespace QM
