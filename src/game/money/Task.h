#pragma once
// One new-player task of the saved list "tasks": its kind (equal to its id), the text and target of the
// built-in task row, the progress counted from game events (never above the target), what a claim pays,
// whether it was claimed, and the server's multiplier text for a doubled claim. `multiple` is null when
// the task offers no doubled claim (the box award of the last task); null and "" are kept apart.
#include "game/money/Award.h"
#include "game/money/TaskType.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MoneySystem {

struct Task {
    TaskType taskType = TaskType::Null;
    std::int32_t id = 0;
    std::string describe;
    std::int32_t current = 0;
    std::int32_t taget = 0;
    Award award;
    std::int32_t taked = 0; // 1 once claimed
    std::optional<std::string> multiple;

    template <class Archive> void Serialize(Archive& ar) {
        ar(taskType, id, describe, current, taget, award, taked, multiple);
    }
};

} // namespace MoneySystem
