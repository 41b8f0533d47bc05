#pragma once
// The register reward's part of a reply ("GameRegister"): its award and whether it was taken.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameAward.h"

#include <memory>

namespace QM {

struct GameRegister {
    std::shared_ptr<GameAward> award;
    bool taked = false;
};

inline void ReadFields(engine::json::Fields& f, GameRegister& r) {
    f.Read("award", r.award).Read("taked", r.taked);
}

} // namespace QM
