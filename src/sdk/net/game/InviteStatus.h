#pragma once
// How the invitation went: friends invited, status, and the awards of inviter and invitee.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <vector>

namespace QM {

struct InviteStatus {
    int inviteFriendCount = 0;
    int status = 0;
    std::vector<GameAward> awards;
    std::vector<GameAward> beAwards;
};

inline void ReadFields(engine::json::Fields& f, InviteStatus& r) {
    f.Read("inviteFriendCount", r.inviteFriendCount)
        .Read("status", r.status)
        .Read("awards", r.awards)
        .Read("beAwards", r.beAwards);
}

} // namespace QM
