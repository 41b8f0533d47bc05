/*
 * Reads one element of StrategyListData's items into a record whose variables stay key and value
 * texts.
 */
#pragma once
// One business configuration of a strategy answer.
#include "engine/io/JsonFields.h"
#include "sdk/net/strategy/StrategyVar.h"

#include <string>
#include <vector>

namespace QM {

struct StrategyItem {
    std::string business_code;
    std::string version_id;
    // A list, not a map: the type itself does not rule out a repeated var_key.
    std::vector<StrategyVar> variables;
};

inline void ReadFields(engine::json::Fields& f, StrategyItem& r) {
    f.Read("business_code", r.business_code).Read("version_id", r.version_id).Read("variables", r.variables);
}

} // namespace QM
