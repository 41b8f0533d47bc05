#pragma once
// The reply of a withdrawal: the envelope and the recorded withdrawal (null when the reply has none).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/account/WithdrawResultData.h"

#include <memory>

namespace QM {

struct WithdrawResponseModel : BaseResponse {
    std::shared_ptr<WithdrawResultData> data;
};

inline void ReadFields(engine::json::Fields& f, WithdrawResponseModel& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
