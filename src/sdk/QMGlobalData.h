#pragma once
// The SDK's process-wide state (static members only). For now the two balances: the coin balance in
// units of 1/10000 yuan, whose setter derives the money balance and raises the balance events, and the
// money balance in yuan. Main thread only.
namespace QM {

class QMGlobalData {
  public:
    QMGlobalData() = delete;

    // The money balance in yuan. Writing it directly raises no event.
    static inline float moneyAmount = 0;

    // The coin balance.
    static float coinAmount() { return _coinAmount; }
    // Stores `value`, sets moneyAmount to value / 10000, then raises EVENT_BALANCE_COIN_CHANGED with the
    // coins and EVENT_BALANCE_MOMEY_CHANGED with the money (both float), in that order, before returning.
    static void coinAmount(float value);

  private:
    static inline float _coinAmount = 0;
};

} // namespace QM
