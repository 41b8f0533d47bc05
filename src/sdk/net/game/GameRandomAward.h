#pragma once
// The random-award game's part of a reply ("GameRandomAward"): awards and the interval.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <vector>

namespace QM {

struct GameRandomAward {
    std::vector<GameAward> list;
    int interval = 0;
};

inline void ReadFields(engine::json::Fields& f, GameRandomAward& r) {
    f.Read("list", r.list).Read("interval", r.interval);
}

} // namespace QM
