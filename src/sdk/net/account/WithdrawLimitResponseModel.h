#pragma once
// The reply of the withdrawal-tier list (also read for the withdrawal history): the envelope and the
// tiers in the server's order.
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/account/WithdrawData.h"

#include <vector>

namespace QM {

struct WithdrawLimitResponseModel : BaseResponse {
    std::vector<WithdrawData> data;
};

inline void ReadFields(engine::json::Fields& f, WithdrawLimitResponseModel& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
