#pragma once
// One task event of the task game's state answer: the server's task day, an open flag (unused) and the
// task offers in the server's order.
#include "engine/io/JsonFields.h"
#include "game/money/EventAward.h"

#include <cstdint>
#include <vector>

namespace MoneySystem {

struct Events {
    std::int32_t day = 0;
    std::int32_t open = 0;
    std::vector<EventAward> eventAward;
};

inline void ReadFields(engine::json::Fields& f, Events& r) {
    f.Read("day", r.day).Read("open", r.open).Read("eventAward", r.eventAward);
}

} // namespace MoneySystem
