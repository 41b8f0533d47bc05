#pragma once
// The player's invitation: code, link, and the awards of inviter and invitee.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <string>
#include <vector>

namespace QM {

struct InviteInfo {
    std::string inviteCode;
    std::string inviteLink;
    std::vector<GameAward> awards;
    std::vector<GameAward> beAwards;
};

inline void ReadFields(engine::json::Fields& f, InviteInfo& r) {
    f.Read("inviteCode", r.inviteCode)
        .Read("inviteLink", r.inviteLink)
        .Read("awards", r.awards)
        .Read("beAwards", r.beAwards);
}

} // namespace QM
