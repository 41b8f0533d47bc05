#pragma once
// Client of the account server: the visitor login (which yields the token and the user record), the
// balances, the withdrawal tiers and history, the withdrawal request and the WeChat binding. Bodies and
// replies are plain JSON. One instance, a component of the SDK's persistent network object, reachable as
// `Instance` (the request pipeline's).
//
// What the replies do to the process:
//  - a login reply with code 0, data and a token replaces `token` and copies the user key, binding type,
//    active days and server time beside the user record into it; any other outcome is a failure and
//    keeps the earlier token;
//  - a balance reply becomes a list of balances ("GOLD" as type 0, "YUANBAO" as type 3, other assets
//    skipped, the reply's order kept) that goes to the game through BalanceSink and to the callback.
// No call retries; each ends in exactly one callback when one is given. Main thread only.
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/NetDelegate.h"
#include "sdk/net/QMRequestMgr.h"
#include "sdk/net/account/BalanceInfo.h"
#include "sdk/net/account/UserInfo.h"
#include "sdk/net/account/WXUserInfo.h"
#include "sdk/net/account/WithdrawData.h"
#include "sdk/net/account/WithdrawResultData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM {

class OxaNet : public QMRequestMgr<OxaNet> {
    ENGINE_COMPONENT(OxaNet)

  public:
    // Where the device facts of the login come from (the Java side's).
    class OxaNetDelegate {
      public:
        virtual ~OxaNetDelegate() = default;
        virtual DeviceInfo GetDeviceInfo() = 0;
    };

    // The callback shapes of the account calls. A record the reply did not carry is null (an empty list).
    using LoginComplete = std::function<void(bool success, std::shared_ptr<UserInfo> userInfo)>;
    using FetchBalanceComplete = NetDelegate::FetchBalanceComplete;
    using FetchWithdrawListComplete =
        std::function<void(bool success, const std::vector<WithdrawData>& withdrawDatas)>;
    using FetchWithdrawCallback =
        std::function<void(bool success, std::shared_ptr<WithdrawResultData> withdrawResultData)>;
    using BindWXComplete = std::function<void(bool success, std::shared_ptr<WXUserInfo> wxUserInfo)>;

    // Login token of the current visitor, sent by the request pipeline as "Authorization"; empty until
    // the first successful login, replaced by every later one. A secret: never logged.
    static inline std::string token;

    // Preference key of a visitor id (kept for installs that have one; the device's Android id is the
    // account's key).
    static constexpr const char* RANDOM_USER = "OXA_RANDOM_USER";

    static constexpr const char* API_LOGIN = "/api/v1/login/visitor";
    static constexpr const char* API_ACCOUNT = "/api/v1/account/multiBalances?";
    static constexpr const char* API_WITHDRAW_LIST = "/api/v1/withdrawals/amountType?";
    static constexpr const char* API_WITHDRAW_HISTORY = "/api/v1/withdrawals?";
    static constexpr const char* API_WITHDRAW = "/api/v1/withdrawal";
    static constexpr const char* API_BIND_WX = "/api/v1/userWxAppLogin?";
    static constexpr const char* API_DAILYTASK = "/api/v1/game/dailyTask?";

    // Source of the device facts; without one the login sends the Android id and the country as null.
    std::shared_ptr<OxaNetDelegate> oxaDelegate;

    // Headers "Content-Type", "productversionname", "productversioncode" and "channel".
    void Init() override;
    // No cipher: both return the text unchanged.
    std::string Encrypt(const std::string& input) override { return input; }
    std::string Decrypt(const std::string& input) override { return input; }
    // The configuration's oxaUrl (empty without a configuration).
    std::string GetUrl() override;

    // POST of the visitor login: the Android id and country of the delegate, the app key and the time zone.
    void Login(LoginComplete loginComplete);
    // GET of the balances.
    void FetchBalance(FetchBalanceComplete fetchBalanceComplete);
    // GET of the withdrawal tiers of a payment type ("Wechat", "Zhifubao") and asset ("GOLD", "YUANBAO").
    void FetchWithdrawList(const std::string& paymentType,
                           FetchWithdrawListComplete fetchWithdrawListComplete,
                           const std::string& costAssetType);
    // GET of the withdrawals made so far, read as a tier list.
    void FetchWithdrawHistory(FetchWithdrawListComplete fetchWithdrawListComplete);
    // POST of a withdrawal of `amount` yuan (account and name empty for WeChat).
    void RequestWithdraw(const std::string& account, const std::string& name, float amount,
                         const std::string& paymentType, FetchWithdrawCallback fetchWithdrawCallback);
    // POST without a body (empty sign) binding the WeChat authorisation code.
    void BindWXCode(const std::string& code, BindWXComplete bindWXComplete);
    // POST without a body of the daily-task code; answered like a binding.
    void DailyTask(const std::string& code, BindWXComplete bindWXComplete);

    // "GMT" and the offset from UTC as sign, two-digit hours, ":" and two-digit minutes (GMT+08:00).
    static std::string FormatTimeZone(int utcOffsetMinutes);
};

} // namespace QM
