#pragma once
// Where the balances that the servers report go: the game installs a handler when its game object wakes
// (it hands the list to its data service's balance table), and the SDK's clients push every balance list
// they receive through it. Without a handler a push changes nothing, so replies that arrive before the
// game object exists, or in a program without one, leave every balance alone. Main thread only.
#include "sdk/net/account/BalanceInfo.h"

#include <functional>
#include <memory>
#include <vector>

namespace QM {

class BalanceSink {
  public:
    using Balances = std::vector<std::shared_ptr<BalanceInfo>>;
    using Handler = std::function<void(const Balances& balances)>;

    BalanceSink() = delete;

    // Replaces the handler (null removes it).
    static void SetSink(Handler handler);
    // Hands `balances` to the handler, if one is installed.
    static void Push(const Balances& balances);
    // The same for balances held by value (each is copied into its own shared record).
    static void Push(const std::vector<BalanceInfo>& balances);

  private:
    static Handler& Current();
};

} // namespace QM
