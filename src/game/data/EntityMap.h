#pragma once
// The current city of the journey, as kept in the save record: the city row's id, name and number, its
// scenic spots in the order of the row's landmark ids, and its quiz items in configuration order. When
// it is built the spots and quiz items are the configuration's own records; after a load they are the
// file's copies.
#include "game/data/Landmark.h"
#include "game/data/StrategyItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Parlor {

class EntityMap {
  public:
    std::int32_t id = 0;    // the city row's id
    std::string name;       // the city's name
    std::int32_t level = 0; // the city number
    std::vector<std::shared_ptr<Landmark>> landmark;
    std::vector<std::shared_ptr<StrategyItem>> strategyList; // the quiz screen marks answered items

    template <class Archive> void Serialize(Archive& ar) { ar(id, name, level, landmark, strategyList); }
};

} // namespace Parlor
