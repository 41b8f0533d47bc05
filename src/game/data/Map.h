#pragma once
// The journey-map section of the built-in configuration: cities and scenic spots.
#include "game/data/Landmark.h"
#include "game/data/Scenic.h"

#include <memory>
#include <vector>

namespace Parlor {

class Map {
  public:
    int total = 0;
    int open = 0;
    std::vector<std::shared_ptr<Scenic>> map;
    std::vector<std::shared_ptr<Landmark>> landmark;
};

} // namespace Parlor
