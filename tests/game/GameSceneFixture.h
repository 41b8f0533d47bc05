#pragma once
// The game on its real start scene, for tests of the core rules, the grid and the tiles: the game
// object created and past its start step, and a stand-in for the main screen (tests/game/testdata/
// MainScreenTest.json) with what the grid and the tiles need of it: the child "Panel" with 14 cells
// (layer 6), the recycle target "Recycle" (layer 8), the walking cat "catAnimation" (by name, layer 0)
// and "WalkLayer" (layer 9), the give-away area "GiveAway" (layer 11) and a plain object "Other".
// It is placed on the main layer of the scene's UICanvas, as the main screen would be.
#include "support/RuntimeFixture.h"

#include "engine/core/SceneObject.h"

#include <string>

namespace Parlor {
class Game;
class ItemBox;
} // namespace Parlor

namespace testing_support {

class GameSceneFixture : public RuntimeFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the start scene and runs frames until the game's start step has run, then closes the loading
    // panel the start opened. The log is switched back on (the game switches it off). The scene's SDK entry
    // object is removed before it starts: the game tests run without the SDK's login (which has tests of its
    // own against the local server).
    Parlor::Game& StartGame();
    // Places the main-screen stand-in; with `layOut` the grid controller numbers its cells and creates
    // the saved cats' tiles (InIt, Refresh), as the main screen does when it starts.
    engine::SceneObject* OpenMainScreen(bool layOut = true);

    // "Canvas/UIRoot/MainLayer/MainScreenTest/" + relative.
    static std::string ScreenPath(const std::string& relative);
    // The tile standing in cell `cell`, or null.
    Parlor::ItemBox* TileIn(int cell);

    engine::SceneObject* screen = nullptr;
};

} // namespace testing_support
