#pragma once
// The logged-in user as the account server returns it in the login reply. The SDK reads `uk`,
// `nickname`, `avatar`, `thirdPartType` (0 not bound, 1 WeChat; 2 also counts as bound for the nickname),
// `activeDay` (the account's count of active days), `balanceInfos` and `loginTimeStamp` (the server time
// in milliseconds, as text); the other fields are carried as sent.
#include "engine/io/JsonFields.h"
#include "sdk/net/account/BalanceInfo.h"

#include <string>
#include <vector>

namespace QM {

class UserInfo {
  public:
    std::string gender;
    int age = 0;
    std::string country;
    std::string currency;
    std::string setCurrencyCount;
    std::string timezone;
    std::string invitationCode;
    std::string createTime;
    std::string uk;
    std::string nickname;
    std::string avatar;
    int thirdPartType = 0;
    int activeDay = 0;
    std::vector<BalanceInfo> balanceInfos;
    std::string loginTimeStamp;
};

inline void ReadFields(engine::json::Fields& f, UserInfo& r) {
    f.Read("gender", r.gender)
        .Read("age", r.age)
        .Read("country", r.country)
        .Read("currency", r.currency)
        .Read("setCurrencyCount", r.setCurrencyCount)
        .Read("timezone", r.timezone)
        .Read("invitationCode", r.invitationCode)
        .Read("createTime", r.createTime)
        .Read("uk", r.uk)
        .Read("nickname", r.nickname)
        .Read("avatar", r.avatar)
        .Read("thirdPartType", r.thirdPartType)
        .Read("activeDay", r.activeDay)
        .Read("balanceInfos", r.balanceInfos)
        .Read("loginTimeStamp", r.loginTimeStamp);
}

} // namespace QM
