// The game's analytics through the SDK facade: the game object keeps the last key for the main screen,
// and the events reach the simulated Java side's analytics file, with or without a game.
#include "engine/core/Scene.h"
#include "game/Game.h"
#include "game/GameSceneFixture.h"
#include "game/MainPanelBase.h"
#include "sdk/SDKMananger.h"
#include "support/JavaFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

class AnalyticsKeyTest : public testing_support::GameSceneFixture {
  protected:
    void TearDown() override {
        java.reset();
        GameSceneFixture::TearDown();
    }

    std::vector<nlohmann::json> AnalyticsLines(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(DataPath() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["name"] == name) out.push_back(j);
        }
        return out;
    }

    std::unique_ptr<testing_support::JavaFixture> java;
};

TEST_F(AnalyticsKeyTest, TheLastSingleKeyIsKeptForTheMainScreenAndBothEventsGoOut) {
    java = std::make_unique<testing_support::JavaFixture>(rt());
    Parlor::Game& game = StartGame();

    SDKMananger::instance().Track("a");
    SDKMananger::instance().Track("b", "5");
    EXPECT_EQ(Parlor::MainPanelBase::buriedPoint, "a");
    const auto a = AnalyticsLines("a");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]["params"], nlohmann::json::object());
    const auto b = AnalyticsLines("b");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]["params"], (nlohmann::json{{"b", "5"}}));

    // Once the game is gone the key is no longer kept, but the event still goes out.
    rt().GetScene().Destroy(&game.Owner());
    StepFrames(1);
    ASSERT_EQ(Parlor::Game::instance(), nullptr);
    SDKMananger::instance().Track("c");
    EXPECT_EQ(Parlor::MainPanelBase::buriedPoint, "a");
    EXPECT_EQ(AnalyticsLines("c").size(), 1u);
}

} // namespace
