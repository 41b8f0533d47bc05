#pragma once
// One row of the buy table: the cat levels that may go on sale at a highest level, with their weights.
#include <string>
#include <vector>

namespace Parlor {

class BuyConfig {
  public:
    std::string level;    // decimal text
    std::string buylevel; // comma-separated levels
    std::string weight;   // comma-separated weights, same positions as buylevel

    int int_level = 0;
    std::vector<int> int_buylevel;
    std::vector<int> int_weight;

    // Parses the three texts into the int_ fields. Throws std::invalid_argument on a piece that is not a
    // decimal integer or when the two lists differ in length.
    void Init();
};

} // namespace Parlor
