/*
 * Loads the game's real start scene headlessly and checks what exists right after loading, what
 * the start step adds a few frames later, and how the saved sound settings and a strategy answer
 * change the game. Loading and stepping are separate on purpose: after LoadScene no frame has run
 * yet, so a test can inspect the untouched state, add objects or start recording before StepFrames
 * lets the start step go. The order of that step is observed from outside, through log lines and
 * one bus notification gathered into a single list. The message bus, the panel statics and the
 * splash handle outlive a single scene, so they are reset around the tests.
 */
#include "game/Game.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Camera.h"
#include "framework/SoundMgr.h"
#include "framework/data/Utility.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UIManager.h"
#include "game/MainPanelBase.h"
#include "game/Timer.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "host/HostScene.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/SplashAd.h"
#include "sdk/net/StrategyNet.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

class GameStartTest : public testing_support::RuntimeFixture {
  protected:
    // Handlers and panel statics left by an earlier test would otherwise take part in this one.
    // The host components are registered here, before a test loads the scene.
    void SetUp() override {
        MessageDispacher::Instance().Clear();
        Parlor::MainPanelBase::ResetStatics();
        host::RegisterHostComponents();
    }
    // The log hook and the bus handler both capture this fixture, so they have to go before it is
    // destroyed; a later log line or message would otherwise call into freed memory.
    void TearDown() override {
        if (hook_) engine::Log::RemoveHook(hook_);
        MessageDispacher::Instance().Clear();
        RuntimeFixture::TearDown();
    }

    // Returns before a frame has run, so the caller sees the game as creation left it, with no
    // grid yet.
    Parlor::Game& LoadScene() {
        EXPECT_TRUE(host::LoadStartScene(rt()));
        Parlor::Game* game = Parlor::Game::instance();
        EXPECT_NE(game, nullptr);
        return *game;
    }

    // Records the start routine's calls into the parts that later work fills in, by their log lines,
    // together with the store's offer announcement.
    void Record() {
        // Loading the scene switches the log off, so Record has to be called after LoadScene or
        // the hook would lose its lines.
        engine::Log::SetEnabled(true);
        hook_ = engine::Log::AddHook([this](const std::string& m, const std::string&, int, engine::LogType) {
            if (m.find("startAB") != std::string::npos) calls_.push_back("startAB");
            if (m.find("GridMgr created") != std::string::npos) calls_.push_back("grid");
            if (m.find("showLaunchGameSplash") != std::string::npos) calls_.push_back("splash");
        });
        // The handler samples the camera and the grid at the moment of the announcement, which
        // places the offer between those two steps and not merely before the later log lines.
        MessageDispacher::Instance().AddNotification(
            138, DelMessageHandle::Bind(nullptr, [this](Notification&) {
                Parlor::Game* game = Parlor::Game::instance();
                calls_.push_back(std::string("offer camera=") + (game->camera->Enabled() ? "on" : "off") +
                                 " grid=" + (game->gridMgr() ? "yes" : "no"));
            }));
    }

    int hook_ = 0;
    std::vector<std::string> calls_;
};

TEST_F(GameStartTest, CreationMakesTheServicesAndANewSave) {
    Parlor::Game& game = LoadScene();
    EXPECT_FALSE(engine::Log::Enabled());
    ASSERT_NE(game.gameConfig(), nullptr);
    ASSERT_NE(game.storeService(), nullptr);
    ASSERT_NE(game.dataService(), nullptr);
    ASSERT_NE(game.soundMgr(), nullptr);
    // The grid belongs to the start step, which has not run yet.
    EXPECT_EQ(game.gridMgr(), nullptr);
    EXPECT_TRUE(Parlor::Game::IsMotivate());
    ASSERT_TRUE(game.camera);
    EXPECT_FALSE(game.camera->Enabled());
    EXPECT_NE(rt().GetScene().Find("Timer"), nullptr);

    // A fresh save begins with one level 1 entity in cell 0 and a count of 20.
    auto player = game.dataService()->playerData();
    ASSERT_EQ(player->entityList.size(), 1u);
    EXPECT_EQ(player->entityList[0]->level, 1);
    EXPECT_EQ(player->entityList[0]->gridId, 0);
    EXPECT_EQ(player->count, 20);
    // The new record is already in storage at this point, before the first frame.
    EXPECT_NE(Utility::Load<Parlor::PlayerData>("PlayerData"), nullptr);
}

TEST_F(GameStartTest, StartStepRunsOneFrameLaterInItsOrder) {
    Parlor::Game& game = LoadScene();
    // The SDK's objects, as the SDK entry would have made them by the first frame.
    engine::SceneObject* sdk = rt().GetScene().CreateObject("Net");
    sdk->Add<QM::StrategyNet>();
    Vel::Lumo::SdkMgr::SplashAd.Reset(sdk->Add<Vel::Lumo::SplashAd>());
    Record();

    // An empty list after this frame shows that the start step does not run together with the
    // components' own start.
    StepFrames(1); // the scene's components start; the routine waits
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(game.gridMgr(), nullptr);
    StepFrames(2);

    // ElementsAre fixes both order and number, so a step that ran twice would fail here too.
    EXPECT_THAT(calls_, ElementsAre("startAB", "offer camera=on grid=no", "grid", "splash"));
    EXPECT_NE(game.gridMgr(), nullptr);
    EXPECT_TRUE(game.camera->Enabled());
    EXPECT_TRUE(UIManager::Instance().dicOpenPanels.contains(12));
    ASSERT_NE(game.storeService()->commodity(), nullptr);
    EXPECT_EQ(game.storeService()->commodity()->level, 1);
    // No strategy answer: both switches keep 0.
    EXPECT_EQ(game.gameConfig()->certification(), 0);
    EXPECT_EQ(game.gameConfig()->wxlogin(), 0);

    engine::AudioSource* bg = game.soundMgr()->bgSource.Get();
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->clip, nullptr);
    EXPECT_EQ(bg->clip->path, "music/BGM");
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_TRUE(bg->loop);
    EXPECT_FALSE(bg->mute);
    EXPECT_FALSE(game.soundMgr()->effectSound);
    // The handle is static and would otherwise still refer to this scene's component in the next
    // test.
    Vel::Lumo::SdkMgr::SplashAd.Reset();
}

// Same three frames as above, but with no strategy or splash object in the scene: the start must
// still reach the grid and the panel.
TEST_F(GameStartTest, StartsWithoutTheSdkObjects) {
    Parlor::Game& game = LoadScene();
    StepFrames(3);
    EXPECT_NE(game.gridMgr(), nullptr);
    EXPECT_TRUE(UIManager::Instance().dicOpenPanels.contains(12));
}

TEST_F(GameStartTest, SoundSwitchesFollowTheSave) {
    struct Case {
        int music, soundEffects;
    };
    // The two settings read in opposite senses: music 0 plays and 1 mutes, while soundEffects 1
    // sets effectSound and 0 clears it.
    for (Case c : {Case{1, 1}, Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " effects " << c.soundEffects);
        // A finished tutorial, so the record is used as saved.
        {
            // These short-lived services write the save before the scene is loaded, because the
            // game reads it while starting.
            Parlor::GameConfig config;
            Parlor::StoreService store(config);
            Parlor::DataService data(config, store);
            auto player = data.playerData();
            player->firstLogin = 3;
            player->music = c.music;
            player->soundEffects = c.soundEffects;
            ASSERT_TRUE(Utility::Save(player, "PlayerData"));
        }
        Parlor::Game& game = LoadScene();
        StepFrames(3);
        engine::AudioSource* bg = game.soundMgr()->bgSource.Get();
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->isPlaying(), c.music == 0);
        EXPECT_EQ(bg->mute, c.music == 1);
        EXPECT_EQ(game.soundMgr()->effectSound, c.soundEffects == 1);
        // Clears the running game so that the next round's LoadScene builds a new one from the
        // newly written save.
        rt().GetScene().DestroyAll();
        StepFrames(1);
        engine::Log::SetEnabled(true);
    }
}

QM::StrategyItem Item(std::vector<QM::StrategyVar> vars) {
    return QM::StrategyItem{"code", "v1", std::move(vars)};
}

// Keys match by exact case and a later value replaces an earlier one, even across items:
// certification 1 then 2 ends at 2, wxlogin 1 then 0 ends at 0. Text such as "yes" or " 1" with
// its leading space leaves the switch alone.
TEST_F(GameStartTest, StrategyAnswerSetsOnlyTheTwoSwitchesToTheirLastValues) {
    Parlor::Game& game = LoadScene();
    struct Case {
        const char* name;
        std::vector<QM::StrategyItem> items;
        int certification, wxlogin;
    };
    const std::vector<Case> cases = {
        {"both", {Item({{"certification", "1"}, {"wxlogin", "1"}})}, 1, 1},
        {"other keys", {Item({{"ad_rate", "5"}, {"Certification", "1"}, {"wxlogin", "1"}})}, 0, 1},
        {"reversed and repeated across items",
         {Item({{"wxlogin", "1"}, {"certification", "1"}}), Item({{"wxlogin", "0"}, {"certification", "2"}})},
         2,
         0},
        {"not a number keeps the switch", {Item({{"certification", "yes"}, {"wxlogin", " 1"}})}, 0, 0},
        {"empty lists", {Item({}), QM::StrategyItem{}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer without a key leaves its switch untouched, so values from the previous case
        // must be wiped first.
        game.gameConfig()->certification(0);
        game.gameConfig()->wxlogin(0);
        game.OnStrategyAnswer(true, c.items);
        EXPECT_EQ(game.gameConfig()->certification(), c.certification);
        EXPECT_EQ(game.gameConfig()->wxlogin(), c.wxlogin);
    }
    // The success flag is not looked at.
    game.OnStrategyAnswer(false, {Item({{"wxlogin", "1"}})});
    // The last case left this switch at 0, so the 1 can only come from the call marked as failed.
    EXPECT_EQ(game.gameConfig()->wxlogin(), 1);
}

} // namespace
