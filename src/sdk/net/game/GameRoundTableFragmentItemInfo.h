#pragma once
// One fragment of the wheel's fragment activity: its wheel cell's id, the count held and the count
// that completes it; `itemInfo` is the cell itself.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameRoundTableItemInfo.h"

#include <memory>
#include <string>

namespace QM {

struct GameRoundTableFragmentItemInfo {
    std::string id;
    int currentCount = 0;
    int reachCount = 0;
    std::shared_ptr<GameRoundTableItemInfo> itemInfo;
};

inline void ReadFields(engine::json::Fields& f, GameRoundTableFragmentItemInfo& r) {
    f.Read("id", r.id)
        .Read("currentCount", r.currentCount)
        .Read("reachCount", r.reachCount)
        .Read("itemInfo", r.itemInfo);
}

} // namespace QM
