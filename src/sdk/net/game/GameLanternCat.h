#pragma once
// The game's own part of a reply ("GameLanternCat"): merge-level, step, scenic-spot, city and
// new-player task awards as sent (their readers convert them), and the cash-lottery ticket rules.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/TakeAward.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace QM {

struct GameLanternCat {
    nlohmann::json compositionAwards;
    nlohmann::json stepAward;
    nlohmann::json scenics;
    nlohmann::json cities;
    nlohmann::json GameTaskNewPlayer__task;
    std::vector<TakeAward> tickets;
};

inline void ReadFields(engine::json::Fields& f, GameLanternCat& r) {
    f.Read("compositionAwards", r.compositionAwards)
        .Read("stepAward", r.stepAward)
        .Read("scenics", r.scenics)
        .Read("cities", r.cities)
        .Read("GameTaskNewPlayer__task", r.GameTaskNewPlayer__task)
        .Read("tickets", r.tickets);
}

} // namespace QM
