#pragma once
// A reply of the withdrawal history in its own shape: the envelope and the history (null when absent).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/account/WithdrawHistoryData.h"

#include <memory>

namespace QM {

struct WithdrawHistoryResponseModel : BaseResponse {
    std::shared_ptr<WithdrawHistoryData> data;
};

inline void ReadFields(engine::json::Fields& f, WithdrawHistoryResponseModel& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
