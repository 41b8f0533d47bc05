#pragma once
// One cell of the merge grid: a component on each cell object of the main screen. Cells are numbered by
// the grid controller; a cell holds no child but its tile.
#include "engine/core/Component.h"

class Grid : public engine::Component {
    ENGINE_COMPONENT(Grid)

  public:
    int gridId = 0;      // the cell number, assigned by Parlor::GridMgr::InIt
    bool occupy = false; // a cat's tile is assigned to this cell
    int catLevel = 0;    // not used
};
