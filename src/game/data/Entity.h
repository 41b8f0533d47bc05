#pragma once
// A cat: an owned cat of the save record, and also a row of the cat catalogue. Owned cats and the
// catalogue never share a record: every cat that leaves the store is a Clone.
#include <cstdint>
#include <memory>
#include <string>

namespace Parlor {

class Entity {
  public:
    std::int32_t id = 0;    // catalogue id (equal to the level)
    std::int32_t level = 0; // 1 to 30
    std::string icon;       // picture ("cat/" + icon) and animated model name
    std::string describe;   // the cat's name
    float speed = 0;        // walking speed, metres per second
    std::int32_t gridId = 0;
    std::int32_t buyingPrice = 0;
    std::int32_t exitPrice = 0;
    float profitsTime = 5; // production cycle, seconds

    // A member-wise copy.
    std::shared_ptr<Entity> Clone() const { return std::make_shared<Entity>(*this); }

    template <class Archive> void Serialize(Archive& ar) {
        ar(id, level, icon, describe, speed, gridId, buyingPrice, exitPrice, profitsTime);
    }
};

} // namespace Parlor
