#pragma once
// The reply of the visitor login: the envelope and its data (null when the reply has none).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/account/LoginResponseData.h"

#include <memory>

namespace QM {

struct LoginResponse : BaseResponse {
    std::shared_ptr<LoginResponseData> data;
};

inline void ReadFields(engine::json::Fields& f, LoginResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
