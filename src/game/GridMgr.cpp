/*
 * Supplies the grid controller's constructor, which writes one log line, and method bodies that
 * leave all state unchanged.
 */
#include "game/GridMgr.h"

#include "engine/Log.h"

namespace Parlor {

// Placeholder bodies; the grid work replaces this file.
GridMgr::GridMgr() { engine::Log::Info("GridMgr created (cells and tiles come with the main screen)"); }
void GridMgr::InIt(engine::SceneObject*) {}
void GridMgr::Refresh() {}
// Returns null for any entity, as GetGrid does, so callers have to test the result before using
// it.
ItemBox* GridMgr::SetGrid(const std::shared_ptr<Entity>&) { return nullptr; }
Grid* GridMgr::GetGrid() const { return nullptr; }
void GridMgr::Placement(Notification&) {}
void GridMgr::Upgrade(Notification&) {}
void GridMgr::ItemBoxContainer(Notification&) {}
void GridMgr::AddNewEntity(Notification&) {}
void GridMgr::RemoveItemBox(Notification&) {}
void GridMgr::CompositionAward(Notification&) {}
void GridMgr::Profits(Notification&) {}

} // namespace Parlor
