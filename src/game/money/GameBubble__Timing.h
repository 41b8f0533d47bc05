#pragma once
// The reward system of the server game "GameBubble__timing": every tile that finishes a production cycle
// asks it to claim one award. Still to come: the state request at start and the server claim, which stops
// for the run once the server reports the count used up; for now a claim is only logged.
#include "game/money/BaseSystem.h"

namespace MoneySystem {

class GameBubble__Timing : public BaseSystem {
  public:
    void Init(const std::optional<std::string>& json) override;
    // Claims one award; the caller learns nothing of the outcome.
    void GetGameAward();
};

} // namespace MoneySystem
