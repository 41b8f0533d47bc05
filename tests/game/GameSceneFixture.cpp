/*
 * Starts the real start scene for a test and hands over the running game, then its main screen.
 * StartGame comes first; OpenMainScreen then stores the panel's object in screen, which TileIn
 * searches and TearDown resets. Both throw when a step fails, so a test does not go on with a
 * half-started game. The message dispatcher and the main panel's statics are shared across tests,
 * so they are reset before and after each one.
 */
#include "game/GameSceneFixture.h"

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/grid/ItemBox.h"
#include "host/HostScene.h"

#include <stdexcept>

namespace testing_support {

namespace {
constexpr const char* kScreenRoot = "Canvas/UIRoot/MainLayer/MainPanel";
}

void GameSceneFixture::SetUp() {
    MessageDispacher::Instance().Clear();
    Parlor::MainPanelBase::ResetStatics();
    host::RegisterHostComponents();
}

void GameSceneFixture::TearDown() {
    MessageDispacher::Instance().Clear();
    Parlor::MainPanelBase::ResetStatics();
    screen = nullptr;
    RuntimeFixture::TearDown();
}

Parlor::Game& GameSceneFixture::StartGame() {
    if (!host::LoadStartScene(rt())) throw std::runtime_error("the start scene did not load");
    if (engine::SceneObject* sdk = rt().GetScene().FindByName("QMSDK", true)) rt().GetScene().Destroy(sdk);
    engine::Log::SetEnabled(true);
    Parlor::Game* game = Parlor::Game::instance();
    if (!game) throw std::runtime_error("the start scene has no game object");
    // gridMgr stays unset until the game's start step has run, so the check after these frames
    // confirms it.
    StepFrames(3);
    if (!game->gridMgr()) throw std::runtime_error("the game's start step did not run");
    // The start's loading panel would route to the main screen on its own: the tests open it themselves.
    UIManager::Instance().CloseUI(static_cast<int>(EnumUI::LoadingPanel), true);
    return *game;
}

engine::SceneObject* GameSceneFixture::OpenMainScreen() {
    UIPanel* panel = UIManager::Instance().OpenUI(EnumUI::MainPanel, ObjectArgs{});
    if (!panel) throw std::runtime_error("the main screen did not open");
    screen = &panel->Owner();
    StepFrames(1);
    return screen;
}

std::string GameSceneFixture::ScreenPath(const std::string& relative) {
    return std::string(kScreenRoot) + "/" + relative;
}

// TileIn(3) looks under Panel/Cell3 and takes the first child. The result is null before
// OpenMainScreen, for an unknown or empty cell, and for a child without an ItemBox.
Parlor::ItemBox* GameSceneFixture::TileIn(int cell) {
    if (!screen) return nullptr;
    engine::SceneObject* c = screen->Find("Panel/Cell" + std::to_string(cell));
    if (!c || c->Children().empty()) return nullptr;
    return c->Children().front()->Get<Parlor::ItemBox>();
}

} // namespace testing_support
