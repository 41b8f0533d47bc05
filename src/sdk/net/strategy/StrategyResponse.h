#pragma once
// The reply of a strategy request: the envelope and its data (null when the reply has none).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/strategy/BaseDataStrategy.h"

#include <memory>

namespace QM {

struct StrategyResponse : BaseResponse {
    std::shared_ptr<BaseDataStrategy> data;
};

inline void ReadFields(engine::json::Fields& f, StrategyResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
