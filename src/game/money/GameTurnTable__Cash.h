#pragma once
// The cash wheel, server game "GameTurnTable__cash". A spin costs lottery tickets; the system keeps the
// ticket counts of the last successful answer, held (`haveTickets`) and needed per spin (`Tickets`), both
// 0 until the first one. Init loads them right after login. Main thread only.
#include "game/money/BaseSystem.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace QM {
struct GameData;
}

namespace MoneySystem {

class GameTurnTable__Cash : public BaseSystem, public std::enable_shared_from_this<GameTurnTable__Cash> {
  public:
    // (success, the server game's reply data; may be null)
    using Callback = std::function<void(bool success, std::shared_ptr<QM::GameData> data)>;

    static constexpr const char* GameCode = "GameTurnTable__cash";

    // Runs Start without a callback. The argument is not read.
    void Init(const std::optional<std::string>& json) override;
    // Asks the wheel's state; a successful answer updates the counts before the callback runs. The
    // callback gets the answer, failed or not.
    void Start(Callback callback);
    // Claims the spin's prize. The callback runs first, failed or not, so that it still sees the counts
    // from before the spin; a successful answer's counts are kept after it returns.
    void Finished(Callback callback);

    std::int32_t haveTickets = 0;
    std::int32_t Tickets = 0;

  private:
    // Copies the counts of a successful answer's cash record; without one they stay.
    void KeepCounts(const std::shared_ptr<QM::GameData>& data);
};

} // namespace MoneySystem
