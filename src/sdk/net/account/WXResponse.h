#pragma once
// The reply of the WeChat binding: the envelope and the WeChat user (null when the reply has none).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/account/WXUserInfo.h"

#include <memory>

namespace QM {

struct WXResponse : BaseResponse {
    std::shared_ptr<WXUserInfo> data;
};

inline void ReadFields(engine::json::Fields& f, WXResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
