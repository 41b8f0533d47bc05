#pragma once
// Preference keys of the player's progress flags.
#include <string>

class PlayerConfig {
  public:
    static const std::string Level_Open;
    // The leading blank is part of the key.
    static const std::string Level_Big_Open;
    static const std::string DayIndex;
    // Consecutive check-in days, kept by the SDK state.
    static const std::string ConsecutiveCheckinTime;
};
