#include "sdk/core/BalanceSink.h"

#include <utility>

namespace QM {

BalanceSink::Handler& BalanceSink::Current() {
    static Handler handler;
    return handler;
}

void BalanceSink::SetSink(Handler handler) { Current() = std::move(handler); }

void BalanceSink::Push(const Balances& balances) {
    // A copy, so that a handler that replaces itself does not run on a destroyed function.
    Handler handler = Current();
    if (handler) handler(balances);
}

void BalanceSink::Push(const std::vector<BalanceInfo>& balances) {
    Balances shared;
    shared.reserve(balances.size());
    for (const BalanceInfo& balance : balances) shared.push_back(std::make_shared<BalanceInfo>(balance));
    Push(shared);
}

} // namespace QM
