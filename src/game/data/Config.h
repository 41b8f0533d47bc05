#pragma once
// The global limits of the built-in configuration.
namespace Parlor {

class Config {
  public:
    int MaxLevel = 0;      // highest cat level
    int maxCount = 0;      // most cats owned at once
    int MaxFrequency = 0;  // free-purchase energy at which the refill stops
    float BuyInterval = 0; // seconds per refill step
    int amount = 0;        // energy granted by the energy pop-up
};

} // namespace Parlor
