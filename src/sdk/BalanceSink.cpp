#include "sdk/BalanceSink.h"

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

} // namespace QM
