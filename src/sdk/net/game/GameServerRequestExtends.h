#pragma once
// The per-game extension fields of a reward-game request. A caller sets only what its game needs (check-in:
// cityId and punchId; quiz: scenicId and answerId; savings pot: addGold / addYuanbao; daily tasks: bizCode
// and supportActivitys; ...); every text left unset goes out as JSON null and `scenic` is always 0.
#include "sdk/net/RecordWriter.h"

#include <optional>
#include <string>

namespace QM {

struct GameServerRequestExtends {
    std::optional<std::string> ticket;
    std::optional<std::string> appName;
    std::optional<std::string> rewardId;
    std::optional<std::string> eventName;
    std::optional<std::string> activityId;
    std::optional<std::string> gameRoundTableToken;
    std::optional<std::string> bizCode;
    std::optional<std::string> supportActivitys;
    std::optional<std::string> preAwardId;
    std::optional<std::string> step;
    std::optional<std::string> level;
    std::optional<std::string> addGold;
    std::optional<std::string> addYuanbao;
    std::optional<std::string> doubleAward;
    std::optional<std::string> punchId;
    std::optional<std::string> scenicId;
    std::optional<std::string> answerId;
    int scenic = 0;
    std::optional<std::string> cityId;
    std::optional<std::string> eventId;
    std::optional<std::string> day;

    void Write(JsonOut& out) const {
        out.Add("ticket", ticket)
            .Add("appName", appName)
            .Add("rewardId", rewardId)
            .Add("eventName", eventName)
            .Add("activityId", activityId)
            .Add("gameRoundTableToken", gameRoundTableToken)
            .Add("bizCode", bizCode)
            .Add("supportActivitys", supportActivitys)
            .Add("preAwardId", preAwardId)
            .Add("step", step)
            .Add("level", level)
            .Add("addGold", addGold)
            .Add("addYuanbao", addYuanbao)
            .Add("doubleAward", doubleAward)
            .Add("punchId", punchId)
            .Add("scenicId", scenicId)
            .Add("answerId", answerId)
            .Add("scenic", scenic)
            .Add("cityId", cityId)
            .Add("eventId", eventId)
            .Add("day", day);
    }
};

} // namespace QM
