#pragma once
// One variable of a strategy answer.
#include <string>

namespace QM {

struct StrategyVar {
    std::string var_key;
    std::string var_value;
};

} // namespace QM
