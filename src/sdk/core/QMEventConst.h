#pragma once
// Event ids of the SDK event bus, with the argument types their listeners take.
namespace QM {

struct QMEventConst {
    static constexpr int EVENT_BALANCE_COIN_CHANGED = 1000;    // float: the new coin balance
    static constexpr int EVENT_THIRD_PART_TYPE_CHANGED = 1001; // int: the sign-in type (1 = WeChat)
    static constexpr int EVENT_WX_INFO_CHANGED = 1002;         // std::string nickname, std::string avatar
    static constexpr int EVENT_LOGIN_SUCCESS = 1003;           // std::shared_ptr<QM::UserInfo>: the user
    static constexpr int EVENT_WX_WITHDRAW_CLOSE = 1004;       // none
    static constexpr int EVENT_ZFB_WITHDRAW_CLOSE = 1005;      // none
    static constexpr int EVENT_BALANCE_MOMEY_CHANGED = 1006;   // float: the new money balance
    static constexpr int EVENT_DAY_CHANGED = 1007;             // none
    static constexpr int EVENT_ON_APPLICATION_PAUSE = 1008;    // bool: true when going to the background
};

} // namespace QM
