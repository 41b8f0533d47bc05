#pragma once
// The invitation data of a reply: the invitation and its status.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/InviteInfo.h"
#include "sdk/net/game/InviteStatus.h"

#include <memory>

namespace QM {

struct InviteConfig {
    std::shared_ptr<InviteInfo> invitation;
    std::shared_ptr<InviteStatus> inviteStatus;
};

inline void ReadFields(engine::json::Fields& f, InviteConfig& r) {
    f.Read("invitation", r.invitation).Read("inviteStatus", r.inviteStatus);
}

} // namespace QM
