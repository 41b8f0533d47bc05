/*
 * SetCatImage only writes an info line to the engine log.
 */
#include "game/catAnimation.h"

#include "engine/Log.h"

namespace Parlor {

void catAnimation::SetCatImage() { engine::Log::Info("catAnimation SetCatImage"); }

} // namespace Parlor
