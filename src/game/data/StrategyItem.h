#pragma once
// One quiz item of a city (built-in configuration), also stored in the save record's city.
#include <cstdint>
#include <string>

namespace Parlor {

class StrategyItem {
  public:
    std::int32_t id = 0;
    std::int32_t level = 0;  // the city
    std::string problems;    // the question
    std::string correct;     // the right answer
    std::string mistake;     // the wrong answer
    bool isComplete = false; // set by the quiz screen when answered

    template <class Archive> void Serialize(Archive& ar) {
        ar(id, level, problems, correct, mistake, isComplete);
    }
};

} // namespace Parlor
