#pragma once
// The reply of the daily-task list: the envelope and the tasks.
#include "engine/io/JsonFields.h"
#include "sdk/net/BaseResponse.h"
#include "sdk/net/game/GameDailyTaskData.h"

#include <vector>

namespace QM {

struct GameDailyTask : BaseResponse {
    std::vector<GameDailyTaskData> data;
};

inline void ReadFields(engine::json::Fields& f, GameDailyTask& r) {
    ReadFields(f, static_cast<BaseResponse&>(r));
    f.Read("data", r.data);
}

} // namespace QM
