#pragma once
// Client of the game-reward server: asks a reward game's state (FetchGameInfo) and claims its award
// (FetchGameAward), each ending in a callback with a success flag and the game data. One instance, a
// component of the SDK's persistent network object; `Instance` is set when the component wakes.
//
// For now the requests are not sent: every call is logged and answers failure (false, null) at once.
// The server protocol comes with the request pipeline. The calls are virtual so that a test can answer
// in the server's place.
#include "engine/Component.h"
#include "engine/Object.h"
#include "sdk/net/GameData.h"
#include "sdk/net/GameServerRequestExtends.h"

#include <functional>
#include <memory>
#include <string>

namespace QM {

class GameNet : public engine::Component {
    ENGINE_COMPONENT(GameNet)

  public:
    using FetchGameComplete = std::function<void(bool success, std::shared_ptr<GameData> data)>;

    // The woken client; null before it wakes and after it is destroyed.
    static engine::Ref<GameNet> Instance;

    // The state of the game `gameCode`.
    virtual void FetchGameInfo(const std::string& gameCode, FetchGameComplete fetchGameComplete);
    // Claims the award of the game `gameCode` with the extension fields (null: none).
    virtual void FetchGameAward(const std::string& gameCode, FetchGameComplete fetchGameComplete,
                                std::shared_ptr<GameServerRequestExtends> extends = nullptr);

  protected:
    void Wake() override;
    void OnDestroy() override;
};

} // namespace QM
