#include "game/grid/catAnimation.h"

#include "engine/platform/Log.h"

namespace Parlor {

void catAnimation::SetCatImage() { engine::Log::Info("catAnimation SetCatImage"); }

} // namespace Parlor
