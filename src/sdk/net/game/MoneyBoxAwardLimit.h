#pragma once
// The savings pot's limits of gold and ingots (texts).
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct MoneyBoxAwardLimit {
    std::string goldLimit;
    std::string ingotLimit;
};

inline void ReadFields(engine::json::Fields& f, MoneyBoxAwardLimit& r) {
    f.Read("goldLimit", r.goldLimit).Read("ingotLimit", r.ingotLimit);
}

} // namespace QM
