#include "game/money/GameClient.h"

#include "engine/platform/Log.h"

#include <optional>
#include <utility>

namespace MoneySystem {

namespace {

void FailAtOnce(const std::string& gameCode, const QM::GameNet::FetchGameComplete& done) {
    engine::Log::Warning(std::string(GameClient::NotInstantiate) + ": " + gameCode);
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

} // namespace MoneySystem
