#pragma once
// The reply carrying the player's invitation data (no call asks for it yet).
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/game/InviteConfig.h"

#include <memory>

namespace QM {

struct GameInviteResponse : BaseResponse {
    std::shared_ptr<InviteConfig> data;
};

inline void ReadFields(engine::json::Fields& f, GameInviteResponse& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
