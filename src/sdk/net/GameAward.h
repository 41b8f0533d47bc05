#pragma once
// One award of a reward-game reply: its kind (the balance codes: 0 coins, 3 gold ingots, ...), the
// currency label and the amount. Further members come with the full reply records.
#include <string>

namespace QM {

struct GameAward {
    int awardType = 0;
    std::string currency;
    float amount = 0;
};

} // namespace QM
