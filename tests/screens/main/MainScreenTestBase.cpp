/*
 * Builds the environment the main screen tests run in and gives them shorthand for shaping the
 * player record, opening the screen and reading back what happened. SetUp starts the game, points
 * the network client at the fixture's server and brings up the simulated Java side. A test then
 * edits the record, calls Open, and looks at scene objects by path, recorded messages, analytics
 * events or the claims the server logged. Much of the state is static, so TearDown puts it back.
 */
#include "screens/main/MainScreenTestBase.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "framework/SoundMgr.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "screens/main/MainPanel.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/config/QMConfig.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/OxaNet.h"
#include "sdk/net/crypto/AESUtil.h"
#include "support/GameNetStub.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

namespace main_screen_test {

void MainScreenTestBase::SetUp() {
    GameSceneFixture::SetUp();
    Parlor::Game::SetMotivate(true);
    StartGame();
    // The server address and token are in place before the GameNet component is created.
    QM::QMConfig::OverrideServerUrls(server.BaseUrl());
    QM::OxaNet::token = server.IssueToken();
    QM::GameNet* net = rt().GetScene().CreateObject("Net")->Add<QM::GameNet>();
    net->gameDelegate = std::make_shared<testing_support::GameNetStub>();
    java = std::make_unique<testing_support::JavaFixture>(rt(), nlohmann::json{{"ads", {{"load", "ok"}}}});
    Vel::Lumo::SdkMgr::Init();
}

void MainScreenTestBase::TearDown() {
    // The panel pointer is not owned here; it is only cleared before the base takes the scene
    // down.
    panel = nullptr;
    seen.clear();
    java.reset();
    // Token, configuration and the motivate flag are static and would otherwise carry over into
    // the next test.
    QM::OxaNet::token.clear();
    QM::QMConfig::ResetForTests();
    Parlor::Game::SetMotivate(true);
    GameSceneFixture::TearDown();
}

Parlor::PlayerData& MainScreenTestBase::Player() {
    return *Parlor::Game::instance()->dataService()->playerData();
}

std::shared_ptr<Parlor::Entity> MainScreenTestBase::SaveCat(int level, int cell, bool walking) {
    const auto& catalogue = Parlor::Game::instance()->storeService()->storeItemList();
    // Levels count from 1 and the catalogue from 0, so level 2 takes entry 1; at() throws for a
    // level outside it. Cloning keeps the cell number out of the catalogue entry.
    auto cat = catalogue.at(static_cast<std::size_t>(level - 1))->Clone();
    cat->gridId = cell;
    Player().entityList.push_back(cat);
    if (walking) {
        // The walking cat is the same object as the list entry, and its speed is handed to the
        // data service as well.
        Player().exhibitionCat = cat;
        Parlor::Game::instance()->dataService()->speed(cat->speed);
    }
    return cat;
}

void MainScreenTestBase::ClearCats() {
    Player().entityList.clear();
    // Emptying the list alone would leave the walking cat set.
    Player().exhibitionCat = nullptr;
}

void MainScreenTestBase::SkipTutorial() { Player().firstLogin = 3; }

Parlor::MainPanel* MainScreenTestBase::Open() {
    // The cast gives null if the opened panel is of another type, so tests check the result before
    // using it.
    panel = dynamic_cast<Parlor::MainPanel*>(UIManager::Instance().OpenUI(EnumUI::MainPanel, ObjectArgs{}));
    StepFrames(2);
    return panel;
}

std::string MainScreenTestBase::Path(std::string_view relative) {
    return "Canvas/UIRoot/MainLayer/MainPanel/" + std::string(relative);
}

engine::SceneObject* MainScreenTestBase::Find(std::string_view relative) {
    return rt().GetScene().Find(Path(relative));
}

std::string MainScreenTestBase::TextOf(std::string_view relative) {
    engine::SceneObject* o = Find(relative);
    engine::Text* t = o ? o->Get<engine::Text>() : nullptr;
    // The marker tells a missing object or text component from a text that is empty.
    return t ? t->text : "<none>";
}

bool MainScreenTestBase::ActiveAt(std::string_view relative) {
    engine::SceneObject* o = Find(relative);
    return o && o->ActiveInHierarchy();
}

bool MainScreenTestBase::Tap(std::string_view relative) { return testing_support::Tap(rt(), Path(relative)); }

bool MainScreenTestBase::IsOpen(EnumUI id) {
    const auto& open = UIManager::Instance().dicOpenPanels;
    auto it = open.find(static_cast<int>(id));
    // An entry whose handle has gone empty counts as closed.
    return it != open.end() && it->second.Get() != nullptr;
}

std::size_t MainScreenTestBase::Tracks(const std::string& key) const {
    return java ? java->Events(key).size() : 0;
}

std::size_t MainScreenTestBase::Playing(std::string_view clip) {
    std::size_t n = 0;
    for (auto& source : Parlor::Game::instance()->soundMgr()->AudioSourceList)
        if (source && source->clip && source->clip->path == clip && source->isPlaying()) ++n;
    return n;
}

void MainScreenTestBase::Record(int id) {
    MessageDispacher::Instance().AddNotification(
        id, DelMessageHandle::Bind(nullptr, [this](Notification& n) { seen.push_back(n); }));
}

std::vector<Notification> MainScreenTestBase::SeenOf(int id) const {
    std::vector<Notification> out;
    // All recorded ids share one list, so it is filtered here, keeping the order of arrival.
    for (const Notification& n : seen)
        if (n.NotifyId() == id) out.push_back(n);
    return out;
}

std::vector<nlohmann::json> MainScreenTestBase::Claims() const {
    std::vector<nlohmann::json> out;
    // Rebuilt from the whole request log on each call, so counts are cumulative: after one claim,
    // waiting for the next means waiting for 2.
    for (const auto& request : server.Games()->SeenRequests())
        if (request.path == "/api/v1/game/finished") out.push_back(nlohmann::json::parse(request.plaintext));
    return out;
}

bool MainScreenTestBase::WaitForClaims(std::size_t n) {
    // The answer is delivered in a frame after the server logged the request.
    const bool arrived = RunUntilReal([&] { return Claims().size() >= n; }, 8);
    // The condition is never true, so this runs out its full 0.3 limit; the result returned is
    // that of the first wait alone.
    RunUntilReal([] { return false; }, 0.3);
    return arrived;
}

void MainScreenTestBase::ScriptReply(const std::string& path, const nlohmann::json& reply) {
    const auto config = QM::QMConfig::Instance();
    devserver::Reply r;
    // Enciphered with the key values of the current configuration, so call this after SetUp and
    // before the request it is to answer.
    r.body = QM::AESUtil::Encrypt(reply.dump(), config->PPPPP, config->VVVVV);
    server.QueueReply(path, r);
}

} // namespace main_screen_test
