#pragma once
// The quiz section of the built-in configuration.
#include "game/data/StrategyItem.h"

#include <memory>
#include <vector>

namespace Parlor {

class Strategy {
  public:
    int total = 0;
    int open = 0;
    std::vector<std::shared_ptr<StrategyItem>> strategy;
};

} // namespace Parlor
