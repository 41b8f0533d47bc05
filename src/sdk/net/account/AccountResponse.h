#pragma once
// The reply of the balance call: the envelope and the balances in the server's order.
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/account/CNAccountData.h"

#include <vector>

namespace QM {

struct AccountResponse : BaseResponse {
    std::vector<CNAccountData> data;
};

inline void ReadFields(engine::json::Fields& f, AccountResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
