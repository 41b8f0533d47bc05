#pragma once
// Base of the reward-system tests that talk to the local reward server: the runtime of RuntimeFixture,
// a ServerFixture whose game endpoints serve a table the test gives (so that the tests do not depend on
// tools/devserver/games.json), a game client on the scene and an empty money-system registry. Also a
// scripted random source for the draws of the reward systems.
#include "support/RuntimeFixture.h"
#include "support/ServerFixture.h"

#include "devserver/GameEndpoints.h"
#include "engine/core/Random.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/Notification.h"
#include "sdk/net/GameNet.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace money_test {

// Draws come from scripts (the lower end once a script runs out); every integer range asked for is
// recorded and float draws are counted.
class ScriptedRandom : public engine::RandomSource {
  public:
    std::deque<int> ints;
    std::deque<float> floats;
    std::vector<std::pair<int, int>> asked;
    int floatDraws = 0;

    int Range(int min, int maxExclusive) override;
    float Range(float min, float max) override;
};

class MoneyServerTest : public testing_support::RuntimeFixture {
  protected:
    MoneyServerTest();
    void TearDown() override;

    // Serves `games` (the "games" object of a game table) from now on.
    void UseGames(const nlohmann::json& games);
    // The next reply to `path`, enciphered as the server sends it.
    void Script(const std::string& path, const nlohmann::json& reply);

    // The deciphered bodies of the requests the server logged for `path` and `gameCode`, in arrival order.
    std::vector<nlohmann::json> Sent(const std::string& path, const std::string& gameCode);
    // Waits (real time) until the server has logged `n` requests in all.
    bool WaitForRequests(std::size_t n) { return server.WaitForRequests(n, 5); }
    // Runs frames until no request is in flight and every answer has been handled (one more frame
    // after the last delivery). Whatever was sent has then reached the server's log.
    bool Settle() {
        if (!RunUntilReal([&] { return rt().Http().InFlight() == 0; })) return false;
        StepFrames(1);
        return rt().Http().InFlight() == 0;
    }

    // Records every message of `id` sent from now on.
    void Watch(int id);
    std::vector<Notification>& Seen(int id) { return seen[id]; }

    testing_support::ServerFixture server;
    QM::GameNet* net = nullptr;
    std::shared_ptr<devserver::GameEndpoints> games;

  private:
    std::map<int, std::vector<Notification>> seen;
    std::vector<std::pair<int, DelMessageHandle>> watches;
};

// Paths of the game endpoints.
inline constexpr const char* kStart = "/api/v1/game/start";
inline constexpr const char* kFinished = "/api/v1/game/finished";

} // namespace money_test
