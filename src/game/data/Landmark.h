#pragma once
// A scenic spot of the journey map (built-in configuration), also stored in the save record's city.
#include <cstdint>
#include <string>

namespace Parlor {

class Landmark {
  public:
    std::int32_t id = 0;
    std::string icon;      // picture name
    std::string describe;  // a paragraph about the spot
    std::string placeName; // the spot's name
    std::string distance;  // walking distance of the leg to this spot, metres, as decimal text

    template <class Archive> void Serialize(Archive& ar) { ar(id, icon, describe, placeName, distance); }
};

} // namespace Parlor
