#pragma once
// One business configuration of a strategy answer.
#include "sdk/net/strategy/StrategyVar.h"

#include <string>
#include <vector>

namespace QM {

struct StrategyItem {
    std::string business_code;
    std::string version_id;
    std::vector<StrategyVar> variables;
};

} // namespace QM
