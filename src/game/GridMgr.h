#pragma once
// Controller of the merge grid on the main screen: numbers the cells, creates one cat tile per owned cat
// and keeps cells and tiles in step with the player's data. Created by the game's start step; the grid
// lays itself out when the main screen starts. For now only its construction.
namespace Parlor {

class GridMgr {
  public:
    GridMgr();
};

} // namespace Parlor
