#pragma once
// One withdrawal tier as the account server lists it: the cash amount in yuan, the asset it is paid with
// (`symbol`: "GOLD" red-packet coins or "YUANBAO" gold ingots) and its cost in that asset (`coinAmount`),
// the new-player mark (`fewFlag` 1) and the conditions: sign-in days, rewarded videos and seconds online.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

class WithdrawData {
  public:
    float amount = 0;
    std::string paymentType;
    std::string assetType;
    int billStatus = 0;
    std::string createTime;
    std::string symbol;
    int type = 0;
    float coinAmount = 0;
    std::string id;
    int fewFlag = 0;
    int times = 0;
    int needSignDay = 0;
    int adTimes = 0;
    int duration = 0;
};

inline void ReadFields(engine::json::Fields& f, WithdrawData& r) {
    f.Read("amount", r.amount)
        .Read("paymentType", r.paymentType)
        .Read("assetType", r.assetType)
        .Read("billStatus", r.billStatus)
        .Read("createTime", r.createTime)
        .Read("symbol", r.symbol)
        .Read("type", r.type)
        .Read("coinAmount", r.coinAmount)
        .Read("id", r.id)
        .Read("fewFlag", r.fewFlag)
        .Read("times", r.times)
        .Read("needSignDay", r.needSignDay)
        .Read("adTimes", r.adTimes)
        .Read("duration", r.duration);
}

} // namespace QM
