#pragma once
// The reply of a typed reward-game call: the envelope and the game's data (null when the reply has none).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/game/GameData.h"

#include <memory>

namespace QM {

struct GameServerResponse : BaseResponse {
    std::shared_ptr<GameData> data;
};

inline void ReadFields(engine::json::Fields& f, GameServerResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
