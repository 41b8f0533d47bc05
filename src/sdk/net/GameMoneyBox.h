#pragma once
// The savings pot's part of a reward-game reply ("GameMoneyBox"): the gold and ingots it holds, as the
// server writes them (decimal texts). Further members come with the full reply records.
#include <string>

namespace QM {

struct GameMoneyBox {
    std::string haveYuanbao;
    std::string haveGold;
};

} // namespace QM
