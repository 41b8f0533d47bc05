#pragma once
// The saved new-player task list, the record of the save file "tasks": when the record was first made
// (local time; nothing reads it), the server's task day from the last successful state answer (0 in a
// new record) and the tasks in the order in which they were first added. Tasks are shared so that a
// screen holding one keeps the very task that a claim marks, also while the list grows.
#include "engine/platform/DateTime.h"
#include "game/money/Task.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MoneySystem {

struct TackConfig {
    engine::DateTime time;
    std::int32_t day = 0;
    std::vector<std::shared_ptr<Task>> tasksList;

    template <class Archive> void Serialize(Archive& ar) { ar(time, day, tasksList); }
};

} // namespace MoneySystem
