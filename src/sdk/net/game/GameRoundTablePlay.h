#pragma once
// The SDK lucky wheel's part of a reply ("GameRoundTablePlay", "GameRoundTableGetFragment"): cells,
// fragment activity, the hours at which spins come back, spins per round and used, the answer's token for
// the follow-up claims, the cell won, follow-up game codes and whether a fragment may be doubled.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameRoundTableFragmentInfo.h"
#include "sdk/net/game/GameRoundTableItemInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace QM {

struct GameRoundTablePlay {
    std::vector<GameRoundTableItemInfo> roundTableItemList;
    std::shared_ptr<GameRoundTableFragmentInfo> fragmentActivityInfo;
    std::vector<int> resetTimes;
    std::string discountItemId;
    int playTimes = 0;
    int currentPlayTimes = 0;
    std::string token;
    std::shared_ptr<GameRoundTableItemInfo> awardCell;
    std::vector<std::string> afterEventGameCodes;
    bool fragmentDouble = false;
};

inline void ReadFields(engine::json::Fields& f, GameRoundTablePlay& r) {
    f.Read("roundTableItemList", r.roundTableItemList)
        .Read("fragmentActivityInfo", r.fragmentActivityInfo)
        .Read("resetTimes", r.resetTimes)
        .Read("discountItemId", r.discountItemId)
        .Read("playTimes", r.playTimes)
        .Read("currentPlayTimes", r.currentPlayTimes)
        .Read("token", r.token)
        .Read("awardCell", r.awardCell)
        .Read("afterEventGameCodes", r.afterEventGameCodes)
        .Read("fragmentDouble", r.fragmentDouble);
}

} // namespace QM
