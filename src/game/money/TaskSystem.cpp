#include "game/money/TaskSystem.h"

namespace MoneySystem {

TaskSystem::TaskSystem() = default;

void TaskSystem::Init(const std::optional<std::string>&) {}

} // namespace MoneySystem
