#pragma once
// One daily task: its title and kind, the game code its award is claimed with, the goal and today's
// status, the award id to settle and the award.
#include "engine/io/JsonFields.h"
#include "sdk/net/game/GameDailyTaskAward.h"

#include <memory>
#include <string>

namespace QM {

struct GameDailyTaskData {
    std::string title;
    std::string bizType;
    std::string gameCode;
    std::string levelMax;
    int reachGoal = 0;
    int dayStatus = 0;
    std::string preAwardId;
    std::shared_ptr<GameDailyTaskAward> award;
};

inline void ReadFields(engine::json::Fields& f, GameDailyTaskData& r) {
    f.Read("title", r.title)
        .Read("bizType", r.bizType)
        .Read("gameCode", r.gameCode)
        .Read("levelMax", r.levelMax)
        .Read("reachGoal", r.reachGoal)
        .Read("dayStatus", r.dayStatus)
        .Read("preAwardId", r.preAwardId)
        .Read("award", r.award);
}

} // namespace QM
