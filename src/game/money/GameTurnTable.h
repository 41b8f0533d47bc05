#pragma once
// The red-envelope wheel, server game "GameTurnTable__new": loads the wheel (Start), claims a spin's prize
// (Finished) and runs the simulated prize-pool figure `total` that the wheel screens show. The figure is
// seeded from the local time of day at Init and moves once a second for the rest of the run; it never
// goes to or comes from the server. Main thread only.
#include "game/money/BaseSystem.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace QM {
struct GameData;
class Timer;
} // namespace QM

namespace MoneySystem {

class GameTurnTable : public BaseSystem, public std::enable_shared_from_this<GameTurnTable> {
  public:
    // (success, the server game's reply data; may be null)
    using Callback = std::function<void(bool success, std::shared_ptr<QM::GameData> data)>;

    static constexpr const char* GameCode = "GameTurnTable__new";

    GameTurnTable() = default;
    GameTurnTable(const GameTurnTable&) = delete;
    GameTurnTable& operator=(const GameTurnTable&) = delete;
    ~GameTurnTable() override;

    // Seeds the figure and starts its once-a-second change; no server request. The argument is not read.
    void Init(const std::optional<std::string>& json) override;
    // Asks the wheel's state; the callback gets the answer, failed or not.
    void Start(Callback callback);
    // Claims the spin's prize; the callback gets (true, data) on success and (false, data) on failure.
    void Finished(Callback callback);

    // One step of the figure: up by 160 to 449 or, with even chance, down by 60 to 209 (and back up by
    // 160 to 449 once when that goes below 0). The timer calls it every second.
    void Tick();

    // Local seconds of the day at which the figure was seeded; read by nothing.
    std::int32_t Second = 0;
    // The simulated prize-pool figure.
    std::int32_t total = 0;

  private:
    std::shared_ptr<QM::Timer> timer;
};

} // namespace MoneySystem
