/*
 * Carries the fragment activity of a wheel reply from JSON into a plain record, which
 * GameRoundTablePlay holds by shared pointer.
 */
#pragma once
// The wheel's fragment activity: its id, titles and fragments.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameRoundTableFragmentItemInfo.h"

#include <string>
#include <vector>

namespace QM {

struct GameRoundTableFragmentInfo {
    std::string id;
    std::string mainTitle;
    std::string secondTitle;
    // Progress is kept per element, as currentCount against reachCount; this record has no total.
    std::vector<GameRoundTableFragmentItemInfo> fragmentItemList;
};

inline void ReadFields(engine::json::Fields& f, GameRoundTableFragmentInfo& r) {
    f.Read("id", r.id)
        .Read("mainTitle", r.mainTitle)
        .Read("secondTitle", r.secondTitle)
        .Read("fragmentItemList", r.fragmentItemList);
}

} // namespace QM
