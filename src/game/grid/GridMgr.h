#pragma once
// Controller of the merge grid on the main screen: numbers the cells, creates one cat tile per owned cat
// and keeps cells and tiles in step with the player's data as the tiles and the core rules announce
// placements, purchases, merges and give-aways on the message bus. A plain object created by the
// game's start step; it does nothing until the main screen starts and calls InIt and Refresh.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/data/Entity.h"

#include <memory>
#include <string>
#include <vector>

class Grid;
class Notification;

namespace Parlor {

class ItemBox;

class GridMgr {
  public:
    GridMgr();

    // Numbers the active Grid cells under `grid` (hierarchy order, the first is cell 0), loads the tile
    // template "itme" and registers the bus handlers (101, 102, 103, 106, 107, 123, 143). Called once.
    void InIt(engine::SceneObject* grid);
    // A tile for every owned cat, in the order of the save record's list, each in its saved cell.
    void Refresh();
    // Creates the tile of `entity` in the cell numbered entity->gridId, marks the cell occupied and
    // returns the tile.
    ItemBox* SetGrid(const std::shared_ptr<Entity>& entity);
    // The free cell with the lowest number, or null when every cell is occupied.
    Grid* GetGrid() const;

    std::vector<engine::Ref<Grid>> gridsList;
    // The tile template (loaded, not an instance).
    engine::SceneObject* itemBox = nullptr;
    std::vector<engine::Ref<ItemBox>> ItemBoxList;
    // The tile most recently created for a merged cat; merge-level awards fly from it.
    engine::Ref<ItemBox> CompositionItemBox;
    // The reusable "+1" effect objects.
    std::vector<engine::Ref<engine::SceneObject>> pool;
    int haveYuanbaoCount = 0;

  private:
    void Placement(Notification& n);
    void Upgrade(Notification& n);
    void ItemBoxContainer(Notification& n);
    void AddNewEntity(Notification& n);
    void RemoveItemBox(Notification& n);
    void CompositionAward(Notification& n);
    void Profits(Notification& n);

    // Not copyable: the bus handlers are bound to this object.
    GridMgr(const GridMgr&) = delete;
    GridMgr& operator=(const GridMgr&) = delete;

    // The cell numbered `gridId`, or null.
    Grid* CellNumbered(int gridId) const;
    void FreeCell(int gridId);
    // Frees the tile's cell, forgets the tile and destroys its object.
    void DestroyTile(ItemBox& tile);
    // Where merge-level awards fly from: the merged tile, or the cell it last stood in once it is gone.
    engine::Vec3 AwardOrigin() const;
    // The two requests of a savings-pot deposit (state, then claim of one ingot); `ty` is not used.
    void FetchGameInfo(int ty, const std::string& path);
    void BubbleReward(int ty, const std::string& path);
    // The floating "+1" at a world position, from the pool.
    void Tips(engine::Vec3 position);
    // Where new "+1" objects are placed: the first object of the UI root's first layer.
    engine::SceneObject* ProfitParent() const;

    // Ties bus handlers and server callbacks to this controller's lifetime (non-owning).
    std::shared_ptr<GridMgr> life_;
    engine::Ref<Grid> compositionCell_;
};

} // namespace Parlor
