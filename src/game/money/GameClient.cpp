/*
 * Passes state and claim requests on to the SDK's network object, or answers them itself as failed
 * when that object does not exist. The object is looked up afresh for each request, so requests
 * start to go through as soon as it exists.
 */
#include "game/money/GameClient.h"

#include "engine/platform/Log.h"

#include <optional>
#include <utility>

namespace MoneySystem {

namespace {

void FailAtOnce(const std::string& gameCode, const QM::GameNet::FetchGameComplete& done) {
    engine::Log::Warning(std::string(GameClient::NotInstantiate) + ": " + gameCode);
    // Runs before the request call returns, so a caller must have its own state ready before it
    // asks. An empty callback is skipped.
    if (done) done(false, std::nullopt, std::string(GameClient::NotInstantiate), nullptr);
}

} // namespace

void GameClient::FetchGameInfo(const std::string& gameCode, QM::GameNet::FetchGameComplete done) {
    QM::GameNet* net = QM::GameNet::Instance.Get();
    if (!net) return FailAtOnce(gameCode, done);
    net->FetchGameInfo(gameCode, std::move(done));
}

void GameClient::FetchGameAward(const std::string& gameCode, QM::GameNet::FetchGameComplete done,
                                std::shared_ptr<QM::GameServerRequestExtends> extends) {
    QM::GameNet* net = QM::GameNet::Instance.Get();
    if (!net) return FailAtOnce(gameCode, done);
    net->FetchGameAward(gameCode, std::move(done), std::move(extends));
}

void GameClient::LogAnswer(const std::string& gameCode, const char* what, bool success,
                           const std::optional<std::string>& code, const std::optional<std::string>& errMsg) {
    // An absent code or message is logged as empty text.
    engine::Log::Info(gameCode + " " + what + ": success=" + (success ? "true" : "false") +
                      " code=" + code.value_or("") + " msg=" + errMsg.value_or(""));
}

} // namespace MoneySystem
