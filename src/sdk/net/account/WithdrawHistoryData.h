#pragma once
// The withdrawal history: the total withdrawn and the withdrawals made.
#include "engine/io/JsonFields.h"
#include "sdk/net/account/WithdrawData.h"

#include <vector>

namespace QM {

struct WithdrawHistoryData {
    float withdrawTotal = 0;
    std::vector<WithdrawData> list;
};

inline void ReadFields(engine::json::Fields& f, WithdrawHistoryData& r) {
    f.Read("withdrawTotal", r.withdrawTotal).Read("list", r.list);
}

} // namespace QM
