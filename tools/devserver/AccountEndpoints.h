#pragma once
// The account endpoints of the local server; bodies and replies are plain JSON:
//   POST "/api/v1/login/visitor"          the visitor login: the user of an Android id ("aid"), created on
//                                          its first login, with its token and user record;
//   GET  "/api/v1/account/multiBalances"  the balances, one entry per balance type;
//   GET  "/api/v1/withdrawals/amountType" the withdrawal tiers of a payment type ("paymentType") and,
//                                          when given, of one asset ("costAssetType": "GOLD", "YUANBAO");
//   GET  "/api/v1/withdrawals"            the user's withdrawals so far;
//   POST "/api/v1/withdrawal"             a withdrawal: the tier of that payment type and cash amount is
//                                          paid from the tier's asset balance and recorded;
//   POST "/api/v1/userWxAppLogin?code=…"  binds WeChat: a code gives a nickname and an avatar address
//                                          served by this server ("/api/v1/wxAvatar", a tiny PNG);
//   GET  "/api/v1/cb/activated"           records an activation step of an app key and a device.
//
// "sign" must be the MD5 of the body text, of the raw query for a GET, and empty when there is no body.
// Every endpoint but the visitor login and the avatar wants a token this server issued in
// "Authorization". Refusals are plain JSON {"code": status, "msg": ...}: 400 bad body or query, 401 no or
// unknown token, 403 bad sign. A withdrawal the rules turn down is HTTP 200 with a code of its own
// (ReplyCodes.h).
//
// A user lives in the state of its token (see UserStateStore), which the game endpoints share:
//   "account":     {"aid", "uk", "createTime", "country", "timezone", "appkey", "nickname", "avatar",
//                   "thirdPartType", "invitationCode", "activeDay", "lastDay"}
//   "balances":    {"<awardType>": amount}: 0 coins (1/10000 yuan), 3 gold ingots, 8 money (yuan)
//   "withdrawals": [ ...the result records... ]
//   "activations": {"<appkey>": {"<device>": {"<eventType>": {"count", "first", "last"}}}} (Unix ms;
//                   the device is the Android id, else the OAID, the IMEI or the MAC, else "unknown")
// A later login with the same Android id answers the same user with the same token. A login without an
// Android id makes a new user each time. Queries are read as sent (no percent-decoding).
//
// Nothing is logged here: the bodies carry tokens, device ids, payment accounts and names.
#include "devserver/Endpoint.h"
#include "devserver/GameTable.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

class Server;
class UserStateStore;

// One withdrawal tier: a cash amount (coinAmount / 10000 yuan) bought with `coinAmount` of an asset.
struct WithdrawTier {
    std::string id;
    std::string paymentType; // "Wechat", "Zhifubao"
    std::string symbol;      // the asset paid with: "GOLD" or "YUANBAO"
    int awardType = 0;       // its balance type: 0 for GOLD, 3 for YUANBAO
    double coinAmount = 0;
    int fewFlag = 0; // 1: a new-player tier
    int times = 0;   // withdrawals of this tier a user may make; 0: no limit
    int needSignDay = 0;
    int adTimes = 0;
    int duration = 0; // carried in the list only, like the two above

    double Amount() const { return coinAmount / 10000; }
};

class AccountEndpoints : public std::enable_shared_from_this<AccountEndpoints> {
  public:
    // `store` must be the state store of the server the endpoints go to (Server::States) and outlive
    // them. `balances` gives the balance types and their initial amounts, as the game table does.
    static std::shared_ptr<AccountEndpoints> Create(UserStateStore& store, std::vector<BalanceKind> balances,
                                                    std::vector<WithdrawTier> tiers = DefaultTiers());
    // The built-in tiers and the balances of the built-in game table (GOLD 0, YUANBAO 3, RMB 8 from 0
    // when it cannot be read), registered on `server`.
    static void RegisterBuiltin(Server& server);
    static std::vector<WithdrawTier> DefaultTiers();

    // The endpoints; each shares ownership of this object.
    std::vector<Endpoint> Endpoints();
    // Adds them to `server` (whose store this must be), replacing entries of the same method and path.
    void Register(Server& server);

    const std::vector<WithdrawTier>& Tiers() const { return tiers_; }

  private:
    AccountEndpoints(UserStateStore& store, std::vector<BalanceKind> balances,
                     std::vector<WithdrawTier> tiers)
        : store_(store), balances_(std::move(balances)), tiers_(std::move(tiers)) {}

    Reply Login(const RecordedRequest& request, Context& context);
    Reply Balances(const RecordedRequest& request, Context& context);
    Reply TierList(const RecordedRequest& request, Context& context);
    Reply History(const RecordedRequest& request, Context& context);
    Reply Withdraw(const RecordedRequest& request, Context& context);
    Reply WeChatLogin(const RecordedRequest& request, Context& context);
    Reply Avatar(const RecordedRequest& request, Context& context);
    Reply Activated(const RecordedRequest& request, Context& context);

    // Checks the token (unless `anonymous`) and the sign; a refusal, or nullopt.
    std::optional<Reply> Check(const RecordedRequest& request, const Context& context, bool anonymous) const;
    nlohmann::json BalanceList(const nlohmann::json& user) const;
    double BalanceOf(const nlohmann::json& user, int awardType) const;

    UserStateStore& store_;
    std::vector<BalanceKind> balances_;
    std::vector<WithdrawTier> tiers_;
    std::mutex loginMutex_; // one find-or-create of a user at a time
};

} // namespace devserver
