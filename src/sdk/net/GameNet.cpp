#include "sdk/net/GameNet.h"

#include "engine/Log.h"

namespace QM {

engine::Ref<GameNet> GameNet::Instance;

void GameNet::Wake() { Instance.Reset(this); }

void GameNet::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset(nullptr);
}

void GameNet::FetchGameInfo(const std::string& gameCode, FetchGameComplete fetchGameComplete) {
    engine::Log::Info("GameNet FetchGameInfo " + gameCode + " (no game requests yet)");
    if (fetchGameComplete) fetchGameComplete(false, nullptr);
}

void GameNet::FetchGameAward(const std::string& gameCode, FetchGameComplete fetchGameComplete,
                             std::shared_ptr<GameServerRequestExtends>) {
    engine::Log::Info("GameNet FetchGameAward " + gameCode + " (no game requests yet)");
    if (fetchGameComplete) fetchGameComplete(false, nullptr);
}

} // namespace QM
