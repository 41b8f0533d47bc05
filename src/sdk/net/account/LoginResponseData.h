#pragma once
// The data of a login reply: the token, the user record, and beside it the user key, the binding type,
// the count of active days and the server time in milliseconds (which the client copies into the user
// record). The token is a secret: never logged.
#include "engine/io/JsonFields.h"
#include "sdk/net/account/UserInfo.h"

#include <memory>
#include <string>

namespace QM {

struct LoginResponseData {
    std::string token;
    std::shared_ptr<UserInfo> userInfo;
    std::string uk;
    int thirdPartType = 0;
    int activeDay = 0;
    std::string loginTimeStamp;
};

inline void ReadFields(engine::json::Fields& f, LoginResponseData& r) {
    f.Read("token", r.token)
        .Read("userInfo", r.userInfo)
        .Read("uk", r.uk)
        .Read("thirdPartType", r.thirdPartType)
        .Read("activeDay", r.activeDay)
        .Read("loginTimeStamp", r.loginTimeStamp);
}

} // namespace QM
