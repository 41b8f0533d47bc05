#pragma once
// The per-game parts of a reward-game reply, one member per game; a member the reply does not carry
// stays null. For now only the savings pot.
#include "sdk/net/GameMoneyBox.h"

#include <memory>

namespace QM {

struct GameExtends {
    std::shared_ptr<GameMoneyBox> gameMoneyBox;
};

} // namespace QM
