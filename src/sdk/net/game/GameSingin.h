#pragma once
// The sign-in game's part of a reply ("GameSignin"): the awards per day, the current day and whether
// today is signed.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <vector>

namespace QM {

struct GameSingin {
    std::vector<GameAward> awards;
    int currentDay = 0;
    bool signToday = false;
};

inline void ReadFields(engine::json::Fields& f, GameSingin& r) {
    f.Read("awards", r.awards).Read("currentDay", r.currentDay).Read("signToday", r.signToday);
}

} // namespace QM
