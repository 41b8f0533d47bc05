#pragma once
// The per-game parts of a reward-game reply, one member per game, keyed by the member name (which for
// some games differs from the game code: "GameBubble__free" is read from "gameBubble_free"). A member the
// reply does not carry stays null; the free-JSON members hold the value as sent.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameCustom.h"
#include "sdk/net/game/GameLanternCat.h"
#include "sdk/net/game/GameLuckyScratch.h"
#include "sdk/net/game/GameLuckySlot.h"
#include "sdk/net/game/GameMoneyBox.h"
#include "sdk/net/game/GameRandomAward.h"
#include "sdk/net/game/GameRedBubble.h"
#include "sdk/net/game/GameRedEnvelope.h"
#include "sdk/net/game/GameRedPass.h"
#include "sdk/net/game/GameRegister.h"
#include "sdk/net/game/GameRoundTablePlay.h"
#include "sdk/net/game/GameSingin.h"
#include "sdk/net/game/GameTurnTable__CashEntity.h"
#include "sdk/net/game/GameTurntable.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace QM {

struct GameExtends {
    std::string gameOpenbox;
    std::shared_ptr<GameRegister> gameRegister;
    std::shared_ptr<GameRedEnvelope> gameRedEnvelope;
    std::shared_ptr<GameRedPass> gamePassEnvelope;
    std::shared_ptr<GameRoundTablePlay> gameRoundTablePlay;
    std::shared_ptr<GameRedBubble> gameBubble;
    std::shared_ptr<GameRedBubble> gameBubble_free;
    nlohmann::json GameBubble__popUp;
    std::shared_ptr<GameMoneyBox> gameMoneyBox;
    std::shared_ptr<GameSingin> gameSingin;
    std::shared_ptr<GameTurntable> gameTurnTable;
    std::shared_ptr<GameLuckySlot> gameLuckySlot;
    std::shared_ptr<GameLuckyScratch> gameLuckyScratch;
    std::shared_ptr<GameRandomAward> gameRandomAward;
    std::shared_ptr<GameCustom> gameCustom;
    std::shared_ptr<GameRoundTablePlay> gameRoundTableGetFragment;
    std::shared_ptr<GameLanternCat> gameLanternCat;
    std::shared_ptr<GameTurntable> GameTurnTable__new;
    std::shared_ptr<MoneySystem::GameTurnTable__CashEntity> GameTurnTable__cash;
    nlohmann::json GameTaskNewPlayer__task;
    nlohmann::json GameBubble__timing;
};

void ReadFields(engine::json::Fields& f, GameExtends& r);

} // namespace QM
