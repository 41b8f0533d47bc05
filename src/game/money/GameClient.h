#pragma once
// The game-reward client as the reward systems reach it. Before the SDK's network object exists there is
// no client; a request then fails at once and answers like a failed reply: success false, no code, the
// message "GameNet Not Instantiate" and no data. Main thread only.
#include "sdk/net/GameNet.h"

#include <memory>
#include <optional>
#include <string>

namespace MoneySystem {

class GameClient {
  public:
    GameClient() = delete;

    static constexpr const char* NotInstantiate = "GameNet Not Instantiate";

    // The state of a server game (QM::GameNet::FetchGameInfo).
    static void FetchGameInfo(const std::string& gameCode, QM::GameNet::FetchGameComplete done);
    // A claim of a server game's award (QM::GameNet::FetchGameAward); `extends` may be null.
    static void FetchGameAward(const std::string& gameCode, QM::GameNet::FetchGameComplete done,
                               std::shared_ptr<QM::GameServerRequestExtends> extends = nullptr);

    // One log line for an answer: "<gameCode> <what>: success=... code=... msg=...".
    static void LogAnswer(const std::string& gameCode, const char* what, bool success,
                          const std::optional<std::string>& code, const std::optional<std::string>& errMsg);
};

} // namespace MoneySystem
