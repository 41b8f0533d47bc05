#pragma once
// Business facts of a device and its user (VPN, root, agency and debug flags, app version and channel,
// the white list, days since registration, withdrawal counts and balances). Declared for the account
// server; the program builds and sends none.
#include <string>

namespace QM {

struct BIZData {
    bool is_vpn = false;
    bool is_root = false;
    bool is_agency = false;
    bool is_debug = false;
    std::string productversioncode;
    std::string productversionname;
    std::string channel;
    std::string white_list;
    int days_register = 0;
    int times_withdraw = 0;
    int times_withdraw_cash = 0;
    std::string user_balance;
    std::string user_balance_cash;
};

} // namespace QM
