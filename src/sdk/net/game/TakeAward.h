#pragma once
// One cash-lottery ticket rule of the game: the level it belongs to, the tickets given and the claims
// allowed and left (texts).
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct TakeAward {
    std::string level;
    std::string num;
    std::string maxTimes;
    std::string remainTimes;
};

inline void ReadFields(engine::json::Fields& f, TakeAward& r) {
    f.Read("level", r.level)
        .Read("num", r.num)
        .Read("maxTimes", r.maxTimes)
        .Read("remainTimes", r.remainTimes);
}

} // namespace QM
