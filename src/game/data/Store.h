#pragma once
// The cat catalogue section of the built-in configuration.
#include "game/data/Entity.h"

#include <memory>
#include <vector>

namespace Parlor {

class Store {
  public:
    int total = 0;
    int open = 0;
    std::vector<std::shared_ptr<Entity>> storeConfigs; // one cat per level, 1 to 30
};

} // namespace Parlor
