#pragma once
// The SDK's process-wide state (static members only): the logged-in user, the coin and money balances,
// the withdrawal tiers, the server state of the reward screens, three counters of the withdrawal
// conditions and the switches the server can turn. "None" is a null pointer or an empty optional. The
// state is never reset while the process runs; each login overwrites the user and the balances.
// Main thread only; nothing is locked.
#include "sdk/net/account/UserInfo.h"
#include "sdk/net/account/WithdrawData.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameDataDynamic.h"
#include "sdk/net/game/GameRedEnvelope.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM {

class QMGlobalData {
  public:
    QMGlobalData() = delete;

    // Preference keys under which the counter setters store their values (never read back).
    static constexpr const char* kOnlineTimeKey = "当前玩家在线时长";
    static constexpr const char* kAdsNumKey = "当前玩家观看广告次数";
    // The consecutive check-in key is PlayerConfig::ConsecutiveCheckinTime.

    // Reference height of the SDK canvas (1334), set when the canvas is created; layouts that divide by it
    // skip their work while it is not positive.
    static inline float GameHeight = 0;

    // The logged-in user; a record here counts as logged in.
    static inline std::shared_ptr<UserInfo> userInfo;

    // The money balance in yuan. Writing it directly raises no event.
    static inline float moneyAmount = 0;

    // The coin balance in units of 1/10000 yuan.
    static float coinAmount() { return _coinAmount; }
    // Stores `value`, sets moneyAmount to value / 10000, then raises EVENT_BALANCE_COIN_CHANGED with the
    // coins and EVENT_BALANCE_MOMEY_CHANGED with the money (both float), in that order, before returning.
    static void coinAmount(float value);

    // Withdrawal conditions of this run. Each setter stores the field and then writes it as an integer
    // under its preference key; the getters return the field, so every run starts them at 0.
    static int CurOnlineTime() { return curOnlineTime; }
    static void CurOnlineTime(int value);
    static int CurAdsNum() { return curAdsNum; }
    static void CurAdsNum(int value);
    static int CurCheckinTime() { return curCheckinTime; }
    static void CurCheckinTime(int value);

    // State of the game-side timed red envelope.
    static inline std::shared_ptr<GameRedEnvelope> gameRedEnvelope;
    // Withdrawal tiers for WeChat and for Alipay; none until fetched.
    static inline std::optional<std::vector<WithdrawData>> wxWithdrawDatas;
    static inline std::optional<std::vector<WithdrawData>> aliWithdrawDatas;
    // Server state of "GameBubble" and "GamePassEnvelope".
    static inline std::shared_ptr<GameData> bubbleData;
    static inline std::shared_ptr<GameData> passData;
    static inline bool canShowNormalRed = false;
    // Server state of each countdown envelope, by game code.
    static inline std::map<std::string, std::shared_ptr<GameDataDynamic>> cdRedDataDict;
    // Server state of "GameRoundTablePlay" and "GameRegister".
    static inline std::shared_ptr<GameData> turntableData;
    static inline std::shared_ptr<GameData> gameRegister;

    // Switches: the switch request has answered; "ad", "wz", "reward_ad_tips", "reward_ad_close".
    static inline bool isSwitch = false;
    static inline bool isOpenAd = true;
    static inline bool isOpenWz = true;
    static inline bool isOpenRewardTip = true;
    static inline bool isOpenRewardCloseBtn = false;

    // The countdown envelope state of a game code, or null when the map has none (the map is not
    // changed).
    static std::shared_ptr<GameDataDynamic> GetCdRedDataDict(std::string_view key);

    // Back to the initial values without raising events or touching preferences (tests, a new session).
    static void Reset();

  private:
    static inline float _coinAmount = 0;
    static inline int curOnlineTime = 0;
    static inline int curAdsNum = 0;
    static inline int curCheckinTime = 0;
};

} // namespace QM
