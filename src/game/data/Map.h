#pragma once
// The journey-map section of the built-in configuration: cities and scenic spots.
#include "game/data/Landmark.h"
#include "game/data/Scenic.h"

#include <memory>
#include <string>
#include <vector>

namespace Parlor {

class Map {
  public:
    int total = 0;
    int open = 0;
    std::vector<std::shared_ptr<Scenic>> map;
    std::vector<std::shared_ptr<Landmark>> landmark;

    // The landmark ids of a city's text as written, split at ','; an empty text has none. The parts are
    // not checked: callers read them with ParseWholeNumber.
    static std::vector<std::string> LandmarkIds(const Scenic& city);
    // The first landmark with that id, or null.
    std::shared_ptr<Landmark> FindLandmark(int id) const;
};

} // namespace Parlor
