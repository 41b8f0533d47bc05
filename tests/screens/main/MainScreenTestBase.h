#pragma once
// Base of the main screen's tests: the game on its start scene with the real templates, the game-reward
// client talking to a local reward server, the simulated Java side with the SDK's analytics up, and the
// main screen opened as the loading panel opens it (OpenUI(1), then its start-up frame). Tests shape the
// player record first (cats, city, counts) and then call Open.
#include "game/GameSceneFixture.h"
#include "support/JavaFixture.h"
#include "support/ServerFixture.h"

#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Parlor {
class Entity;
class MainPanel;
class PlayerData;
} // namespace Parlor

namespace main_screen_test {

class MainScreenTestBase : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    static Parlor::PlayerData& Player();
    // A catalogue cat of `level` in cell `cell` of the save record, optionally the walking cat.
    static std::shared_ptr<Parlor::Entity> SaveCat(int level, int cell, bool walking = false);
    // No cats (a new record comes with one level-1 cat in cell 0).
    static void ClearCats();
    // A record past the tutorial (firstLogin 3), so that no tutorial starts.
    static void SkipTutorial();

    // Opens the main screen and runs its start-up frame.
    Parlor::MainPanel* Open();

    // "Canvas/UIRoot/MainLayer/MainPanel/" + relative.
    static std::string Path(std::string_view relative);
    engine::SceneObject* Find(std::string_view relative);
    std::string TextOf(std::string_view relative);
    bool ActiveAt(std::string_view relative);
    bool Tap(std::string_view relative);

    static bool IsOpen(EnumUI id);
    // Analytics events of that name so far.
    std::size_t Tracks(const std::string& key) const;
    // Effect sources playing `clip` now.
    static std::size_t Playing(std::string_view clip);

    // Records every message of `id` from now on (a copy of each, in order) into `seen`.
    void Record(int id);
    std::vector<Notification> SeenOf(int id) const;

    // The plain texts of the claims ("/api/v1/game/finished") the server deciphered so far.
    std::vector<nlohmann::json> Claims() const;
    // Waits (real time) until `n` claims have arrived and been answered.
    bool WaitForClaims(std::size_t n);
    // The next reply of "/api/v1/game/finished" or "/api/v1/game/start", enciphered.
    void ScriptReply(const std::string& path, const nlohmann::json& reply);

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    Parlor::MainPanel* panel = nullptr;
    std::vector<Notification> seen;
};

} // namespace main_screen_test
