#pragma once
// A reward game's state as the server returns it: the awards of the reply and the per-game parts
// (null when the reply carries none). Further members come with the full reply records.
#include "sdk/net/GameAward.h"
#include "sdk/net/GameExtends.h"

#include <memory>
#include <vector>

namespace QM {

struct GameData {
    std::vector<GameAward> awards;
    std::shared_ptr<GameExtends> extensions;
};

} // namespace QM
