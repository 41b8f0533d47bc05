#pragma once
// "Custom" bubble games of the game-reward client: server games named "GameBubble__" + a short name of
// the caller's choosing. One call reads the game's state as a bubble record, the other claims its award,
// credits coin awards straight into the SDK's coin balance (QMGlobalData::coinAmount, which raises the
// balance events) and tracks the claim ("addcoin_request", then "addcoin_success" or "addcoin_fail" with
// the failure "reason"). Unlike the client's own game calls these push no balances into the game's table
// and hand no ad block to the client's delegate. Replies are read in the free-JSON form. Stateless;
// main thread only.
#include "sdk/net/GameNet.h"
#include "sdk/net/game/GameAward.h"
#include "sdk/net/game/GameRedBubble.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM {

class GameNetCategory {
  public:
    GameNetCategory() = delete;

    static constexpr const char* kCustomPrefix = "GameBubble__";

    // `gameRed` is null when the reply has no data or its extensions lack the game's member.
    using FetchCustomGameInfoComplete =
        std::function<void(bool success, const std::optional<std::string>& code,
                           const std::optional<std::string>& errMsg, std::shared_ptr<GameRedBubble> gameRed)>;
    // `awards` are the reply's awards with coin awards rewritten as money (type 8, amount / 10000); null
    // when the reply has no data.
    using FetchCustomGameAwardComplete = std::function<void(
        bool success, const std::optional<std::string>& code, const std::optional<std::string>& errMsg,
        std::shared_ptr<std::vector<GameAward>> awards)>;

    // POST "/api/v1/game/start" for "GameBubble__" + gameCode, without extensions.
    static void FetchCustomGameInfo(GameNet& gameNet, const std::string& gameCode,
                                    FetchCustomGameInfoComplete fetchGameComplete);
    // POST "/api/v1/game/finished" for "GameBubble__" + gameCode with `extends` (may be null).
    static void FetchCustomGameAward(GameNet& gameNet, const std::string& gameCode,
                                     FetchCustomGameAwardComplete fetchGameComplete,
                                     std::shared_ptr<GameServerRequestExtends> extends = nullptr);
};

} // namespace QM
