#pragma once
// The completion callback shapes of the SDK's server clients, each receiving a success flag and the
// parsed record. Shapes whose records do not exist yet are listed in comments and join when their
// records do:
//   FetchWithdrawListComplete (bool, list of WithdrawData), FetchWithdrawCallback (bool,
//   WithdrawResultData), LoginComplete (bool, UserInfo), BindWXComplete (bool, WXUserInfo).
#include "sdk/net/account/BalanceInfo.h"
#include "sdk/net/game/GameDailyTaskData.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameDataDynamic.h"
#include "sdk/net/strategy/StrategyItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM {

class NetDelegate {
  public:
    NetDelegate() = delete;

    using FetchBalanceComplete =
        std::function<void(bool success, const std::vector<BalanceInfo>& balanceInfos)>;
    // `code` is the reply's code as text and `errMsg` its message; both null when no reply arrived
    // ("NotReachable" as message without a network). The data may be present on a failure.
    using FetchGameComplete = std::function<void(bool success, const std::optional<std::string>& code,
                                                 const std::optional<std::string>& errMsg,
                                                 std::shared_ptr<GameData> gameServerData)>;
    using FetchGameDynamicComplete = std::function<void(bool success, const std::optional<std::string>& code,
                                                        const std::optional<std::string>& errMsg,
                                                        std::shared_ptr<GameDataDynamic> gameServerData)>;
    using FetchGameDailyTaskComplete = std::function<void(
        bool success, const std::optional<std::string>& code, const std::optional<std::string>& errMsg,
        const std::vector<GameDailyTaskData>& gameDailyTaskDatas)>;
    using FetchStrategyComplete =
        std::function<void(bool success, const std::vector<StrategyItem>& strategyItems)>;
};

} // namespace QM
