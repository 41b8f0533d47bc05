#pragma once
// Base of the reward pop-up tests: the game on its start scene with the real templates, the game-reward
// client talking to a local reward server, the simulated Java side with the ad bridge up (native ad
// views and analytics are recorded there) and the placeholder main screen open (the fly effect aims at
// its counters, unless a derived fixture opts out).
#include "game/GameSceneFixture.h"
#include "support/JavaFixture.h"
#include "support/ServerFixture.h"

#include "framework/messages/ObjectArgs.h"
#include "sdk/net/game/GameAward.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace popup_test {

class PopupTestBase : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Claims `gameCode` from the local server with the extension fields given and waits for the answer;
    // the awards it paid (empty on a failure, which fails the test).
    std::vector<QM::GameAward> Claim(const std::string& gameCode, const nlohmann::json& extends = {});
    // The next reply of "/api/v1/game/finished": `awards` and the coin balance after them, enciphered as
    // the server sends it.
    void ScriptPaid(const nlohmann::json& awards, double coinBalance);
    // The next reply of "/api/v1/game/finished": `reply` enciphered; with a latch it is held until the
    // test releases it.
    void ScriptReply(const nlohmann::json& reply, std::shared_ptr<devserver::ReplyLatch> latch = nullptr);

    // Sets the coin balance of the game's balance table.
    void SetCoins(float coins);

    // "Canvas/UIRoot/PopupLayer/" + relative.
    static std::string PopupPath(std::string_view relative);
    engine::SceneObject* Find(std::string_view relative);
    std::string TextOf(std::string_view relative);
    bool ActiveAt(std::string_view relative);

    // Analytics events of that name so far.
    std::size_t Tracks(const std::string& key) const;
    // Native ad views of a placement (the reward pop-up's by default) shown and dismissed so far.
    std::size_t AdShows(std::string_view adId = kPopupAdView) const;
    std::size_t AdDismisses(std::string_view adId = kPopupAdView) const;

    // Whether SetUp opens the main screen; a screen tested on its own, with its bus messages recorded
    // instead of handled, overrides this.
    virtual bool OpensMainScreen() const { return true; }

    static constexpr std::string_view kPopupAdView = "奖励获得_原生";

    testing_support::ServerFixture server;
    std::unique_ptr<testing_support::JavaFixture> java;
};

// One award of a scripted reply or of a feed.
nlohmann::json AwardJson(int awardType, double amount);
QM::GameAward MakeAward(int awardType, float amount);

} // namespace popup_test
