#pragma once
// One cell of the SDK lucky wheel: `type` 1 coins (amount in `count`), 2 a fragment, 3 a prop named by
// `bizId`, 4 nothing; `awardCount` is the coin figure shown on the cell.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct GameRoundTableItemInfo {
    std::string id;
    int type = 0;
    std::string bizId;
    std::string mainTitle;
    std::string scTitle;
    std::string imageUrl;
    int seq = 0;
    float awardCount = 0;
    float count = 0;
};

inline void ReadFields(engine::json::Fields& f, GameRoundTableItemInfo& r) {
    f.Read("id", r.id)
        .Read("type", r.type)
        .Read("bizId", r.bizId)
        .Read("mainTitle", r.mainTitle)
        .Read("scTitle", r.scTitle)
        .Read("imageUrl", r.imageUrl)
        .Read("seq", r.seq)
        .Read("awardCount", r.awardCount)
        .Read("count", r.count);
}

} // namespace QM
