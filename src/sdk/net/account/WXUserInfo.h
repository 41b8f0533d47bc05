#pragma once
// The WeChat user a binding yields: the nickname (never logged) and the avatar address.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct WXUserInfo {
    std::string nickname;
    std::string avatar;
};

inline void ReadFields(engine::json::Fields& f, WXUserInfo& r) {
    f.Read("nickname", r.nickname).Read("avatar", r.avatar);
}

} // namespace QM
