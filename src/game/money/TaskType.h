#pragma once
// The kinds of countable game events. Boxed as the "TaskType" payload of message 137 (FulfilTask), on
// which the new-player tasks count their progress; a task's id equals its kind.
namespace MoneySystem {

enum class TaskType : int {
    Null = 0,
    purchase = 1,
    compound = 2,
    Rolled = 3,
    answer = 4,
    Lottery = 5,
    withdraw = 6,
    video = 7,
    All = 8,
};

} // namespace MoneySystem
