#pragma once
// One variable of a strategy answer.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct StrategyVar {
    std::string var_key;
    std::string var_value;
};

inline void ReadFields(engine::json::Fields& f, StrategyVar& r) {
    f.Read("var_key", r.var_key).Read("var_value", r.var_value);
}

} // namespace QM
