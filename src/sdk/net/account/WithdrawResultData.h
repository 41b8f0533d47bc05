#pragma once
// The withdrawal the server recorded: its id, the cash amount and payment type, its bill status and time,
// the asset paid with and its cost, the payment account and name (never logged) and the fee.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct WithdrawResultData {
    std::string id;
    float amount = 0;
    std::string paymentTypeCode;
    std::string assetType;
    int billStatus = 0;
    std::string createTime;
    std::string symbol;
    std::string paymentAccount;
    std::string paymentName;
    std::string costAssetType;
    int costAmount = 0;
    int fee = 0;
};

inline void ReadFields(engine::json::Fields& f, WithdrawResultData& r) {
    f.Read("id", r.id)
        .Read("amount", r.amount)
        .Read("paymentTypeCode", r.paymentTypeCode)
        .Read("assetType", r.assetType)
        .Read("billStatus", r.billStatus)
        .Read("createTime", r.createTime)
        .Read("symbol", r.symbol)
        .Read("paymentAccount", r.paymentAccount)
        .Read("paymentName", r.paymentName)
        .Read("costAssetType", r.costAssetType)
        .Read("costAmount", r.costAmount)
        .Read("fee", r.fee);
}

} // namespace QM
