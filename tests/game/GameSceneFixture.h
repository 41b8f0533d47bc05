#pragma once
// The game on its real start scene, for tests of the core rules, the grid and the tiles: the game
// object created and past its start step, and the real main screen (EnumUI 1) opened as the loading panel
// opens it, with what the grid and the tiles use of it: the child "Panel" with 14 cells (layer 6), the
// recycle target "Recycle" (layer 8), the walking cat "catAnimation" and "WalkLayer" (layer 9), the
// give-away area "GiveAway" (layer 11) and the merge effect.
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
    // Opens the main screen (UIManager::OpenUI(1) with no arguments) and runs its start-up frame: the grid
    // controller numbers its cells and creates the saved cats' tiles, the screen's bus handlers are
    // registered and the jackpot interval is drawn.
    engine::SceneObject* OpenMainScreen();

    // "Canvas/UIRoot/MainLayer/MainPanel/" + relative.
    static std::string ScreenPath(const std::string& relative);
    // The tile standing in cell `cell`, or null.
    Parlor::ItemBox* TileIn(int cell);

    engine::SceneObject* screen = nullptr;
};

} // namespace testing_support
