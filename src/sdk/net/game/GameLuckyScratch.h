#pragma once
// The scratch-card game's part of a reply ("GameLuckyScratch"): the main award and the extra one.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <memory>

namespace QM {

struct GameLuckyScratch {
    std::shared_ptr<GameAward> award;
    std::shared_ptr<GameAward> awardExt;

    // The main award's amount when it was won, else the extra award's; 0 for an award the reply lacks.
    float GetAllAmount() const {
        if (award && award->hit) return award->amount;
        return awardExt ? awardExt->amount : 0.0f;
    }
};

inline void ReadFields(engine::json::Fields& f, GameLuckyScratch& r) {
    f.Read("award", r.award).Read("awardExt", r.awardExt);
}

} // namespace QM
