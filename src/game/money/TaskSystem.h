#pragma once
// The reward system of the new-player task list (server game "GameTaskNewPlayer__task"). For now only its
// shape: construction and Init, which do nothing yet.
#include "game/money/BaseSystem.h"

namespace MoneySystem {

class TaskSystem : public BaseSystem {
  public:
    TaskSystem();
    void Init(const std::optional<std::string>& json) override;
};

} // namespace MoneySystem
