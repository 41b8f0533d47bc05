#pragma once
// The reply of a reward-game call read with free-JSON extensions: the envelope and the game's data (null
// when the reply has none).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/game/GameDataDynamic.h"

#include <memory>

namespace QM {

struct GameServerDynamicResponse : BaseResponse {
    std::shared_ptr<GameDataDynamic> data;
};

inline void ReadFields(engine::json::Fields& f, GameServerDynamicResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
