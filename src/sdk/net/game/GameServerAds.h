#pragma once
// The ad flags of a reward-game reply: what is cached, what the server expects and what it
// actually wants before or after the claim (`actual.video`: a video first). Blocks the reply lacks stay null.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAdData.h"

#include <memory>

namespace QM {

struct GameServerAds {
    std::shared_ptr<GameAdData> cache;
    std::shared_ptr<GameAdData> expect;
    std::shared_ptr<GameAdData> actual;
};

inline void ReadFields(engine::json::Fields& f, GameServerAds& r) {
    f.Read("cache", r.cache).Read("expect", r.expect).Read("actual", r.actual);
}

} // namespace QM
