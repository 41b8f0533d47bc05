#pragma once
// One city of the journey map.
#include <string>

namespace Parlor {

class Scenic {
  public:
    int id = 0;
    int level = 0; // the city number
    std::string icon;
    std::string place;     // the city's name
    std::string landmarks; // comma-separated scenic-spot ids
};

} // namespace Parlor
