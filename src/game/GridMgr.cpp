#include "game/GridMgr.h"

#include "engine/Log.h"

namespace Parlor {

GridMgr::GridMgr() { engine::Log::Info("GridMgr created (cells and tiles come with the main screen)"); }

} // namespace Parlor
