#pragma once
// Base of the tests of the main screen's reward triggers (bubbles, the walking cat): the game on its
// start scene, the real main-screen template opened through the panel manager, the game-reward client
// talking to a local reward server with the built-in game table, and the simulated Java side for the
// videos. Every placeholder screen, and each screen with a class of its own that Begin lists, records the
// arguments it is opened with, so that a test can check which dialog a tap asked for.
#include "game/GameSceneFixture.h"
#include "support/JavaFixture.h"
#include "support/ServerFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "framework/messages/ObjectArgs.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class BubbleAwardObj;

namespace Parlor {
class PlayerData;
}

namespace reward_test {

// One opening of a screen: the screen's template name and the arguments.
struct Opening {
    std::string screen;
    ObjectArgs args;
};

class RewardSceneTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game with the highest level `leve`, the network client and the Java side (ads play
    // their script over `showSeconds`).
    void Begin(int leve, double showSeconds = 2);
    // Opens the main screen and runs the frame in which its components start.
    engine::SceneObject* OpenMain();
    Parlor::PlayerData& Player();

    // Openings of the screen `name` ("PopupPanel", "TipsPanel", ...) so far.
    std::vector<Opening> Opened(const std::string& name) const;
    void ClearOpened();
    // True when the analytics key was sent.
    bool Tracked(const std::string& key);

    // The bubbles under the slots of `container`, in slot order.
    static std::vector<BubbleAwardObj*> BubblesIn(engine::SceneObject* container);
    std::vector<BubbleAwardObj*> MainBubbles() const;

    // The next reply to `path`, enciphered as the server sends it; with `held` it waits for Release.
    void Script(const std::string& path, const nlohmann::json& reply, bool held = false);
    void Release();
    // The deciphered bodies of the requests sent to `path` for `gameCode`.
    std::vector<nlohmann::json> Sent(const std::string& path, const std::string& gameCode) const;
    // Frames (with short real sleeps) until no request is in flight, then one more.
    bool Settle();
    // Frames until the server logged `n` requests and their answers are handled.
    bool Answered(std::size_t n);

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
    engine::SceneObject* main = nullptr;

  private:
    // The registry the resources build from while the test runs (the global one plus the recorder).
    engine::ComponentRegistry registry;
    std::shared_ptr<devserver::ReplyLatch> latch_;
};

inline constexpr const char* kStart = "/api/v1/game/start";
inline constexpr const char* kFinished = "/api/v1/game/finished";

// One award of a scripted reply.
nlohmann::json Award(int awardType, double amount);
// A successful reply carrying `awards`.
nlohmann::json Paid(const nlohmann::json& awards);

} // namespace reward_test
