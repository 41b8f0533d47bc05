#pragma once
// The common data of every reward-game reply: the version of the game's server configuration, its ad
// flags, level and countdown figures, its free configuration text, whether the award was doubled, the
// awards of this reply, the user's balances after the call and the follow-up games.
#include "engine/io/JsonFields.h"
#include "sdk/net/account/BalanceInfo.h"
#include "sdk/net/game/GameAfterEvent.h"
#include "sdk/net/game/GameAward.h"
#include "sdk/net/game/GameServerAds.h"

#include <memory>
#include <string>
#include <vector>

namespace QM {

struct GameDataBase {
    std::string versionId;
    std::shared_ptr<GameServerAds> ads;
    int totalLevel = 0;
    int currentLevel = 0;
    int countdown = 0;
    int startCd = 0;
    int playCountdown = 0;
    std::string actionJson;
    bool doubled = false;
    std::vector<GameAward> awards;
    std::vector<std::shared_ptr<BalanceInfo>> balances;
    std::vector<GameAfterEvent> afterEvents;
};

// Derived data records call this first for the common members.
inline void ReadFields(engine::json::Fields& f, GameDataBase& r) {
    f.Read("versionId", r.versionId)
        .Read("ads", r.ads)
        .Read("totalLevel", r.totalLevel)
        .Read("currentLevel", r.currentLevel)
        .Read("countdown", r.countdown)
        .Read("startCd", r.startCd)
        .Read("playCountdown", r.playCountdown)
        .Read("actionJson", r.actionJson)
        .Read("doubled", r.doubled)
        .Read("awards", r.awards)
        .Read("balances", r.balances)
        .Read("afterEvents", r.afterEvents);
}

} // namespace QM
