#include "game/GameSceneFixture.h"

#include "engine/core/Scene.h"
#include "engine/io/Resources.h"
#include "engine/io/TemplateLoader.h"
#include "engine/platform/Log.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "host/HostScene.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {
constexpr const char* kScreenRoot = "Canvas/UIRoot/MainLayer/MainScreenTest";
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
    StepFrames(3);
    if (!game->gridMgr()) throw std::runtime_error("the game's start step did not run");
    // The start's loading panel would cover the stand-in and route on its own: these tests go without it.
    UIManager::Instance().CloseUI(static_cast<int>(EnumUI::LoadingPanel), true);
    return *game;
}

engine::SceneObject* GameSceneFixture::OpenMainScreen(bool layOut) {
    std::ifstream in(std::string(LC_TEST_DATA_DIR) + "/MainScreenTest.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str());
    engine::Scene& scene = rt().GetScene();
    engine::SceneObject* layer = scene.Find("Canvas/UIRoot/MainLayer");
    if (!layer) throw std::runtime_error("the scene has no main layer");
    engine::TemplateLoader loader(scene, rt().GetResources(), rt().GetResources().Registry(),
                                  "MainScreenTest");
    engine::SceneObject* prototype = loader.Build(doc);
    if (!prototype) throw std::runtime_error("MainScreenTest did not build");
    screen = scene.Clone(*prototype, layer);
    scene.Destroy(prototype);
    if (layOut) {
        Parlor::GridMgr* grid = Parlor::Game::instance()->gridMgr();
        grid->InIt(screen->Find("Panel"));
        grid->Refresh();
    }
    return screen;
}

std::string GameSceneFixture::ScreenPath(const std::string& relative) {
    return std::string(kScreenRoot) + "/" + relative;
}

Parlor::ItemBox* GameSceneFixture::TileIn(int cell) {
    if (!screen) return nullptr;
    engine::SceneObject* c = screen->Find("Panel/Cell" + std::to_string(cell));
    if (!c || c->Children().empty()) return nullptr;
    return c->Children().front()->Get<Parlor::ItemBox>();
}

} // namespace testing_support
