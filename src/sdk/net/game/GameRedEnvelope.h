#pragma once
// The timed red envelope's part of a reply ("GameRedEnvelope"): the award (coins) and the waits in
// seconds between envelopes, normally and while one is unclaimed.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <memory>

namespace QM {

struct GameRedEnvelope {
    std::shared_ptr<GameAward> award;
    int normalInterval = 0;
    int unclaimedInterval = 0;
    bool isNew = false;
};

inline void ReadFields(engine::json::Fields& f, GameRedEnvelope& r) {
    f.Read("award", r.award)
        .Read("normalInterval", r.normalInterval)
        .Read("unclaimedInterval", r.unclaimedInterval)
        .Read("isNew", r.isNew);
}

} // namespace QM
