#pragma once
// The SDK's balance and withdrawal page. For now only its entry point: Show logs where the player came
// from and tracks "enter_balance"; the page itself comes with the SDK's reward screens.
#include <string>

namespace QM {

class QMWithdrawEntranceView {
  public:
    // Opens the page; `source` says from where ("button", "other").
    static void Show(const std::string& source);
};

} // namespace QM
