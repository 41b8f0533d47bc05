#include "game/money/GameBubble__Timing.h"

#include "engine/platform/Log.h"

namespace MoneySystem {

void GameBubble__Timing::Init(const std::optional<std::string>&) {}

void GameBubble__Timing::GetGameAward() { engine::Log::Info("GameBubble__timing claim"); }

} // namespace MoneySystem
