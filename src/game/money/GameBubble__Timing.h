#pragma once
// The reward system of the server game "GameBubble__timing": every tile that finishes a production cycle
// asks it to claim one award. The server limits the claims; once it answers that they are used up
// ("红包领取次数已用完"), no further claim is sent in this run. Main thread only.
#include "game/money/BaseSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace MoneySystem {

class GameBubble__Timing : public BaseSystem, public std::enable_shared_from_this<GameBubble__Timing> {
  public:
    static constexpr const char* GameCode = "GameBubble__timing";
    static constexpr const char* UsedUp = "红包领取次数已用完";

    // Asks the game's state (which fills `Dictionary`). The argument is not read.
    void Init(const std::optional<std::string>& json) override;
    // Claims one award unless the claims are used up; the caller learns nothing of the outcome.
    void GetGameAward();

    // Reads the state's "json" text, entries written "{key,value}" with one separator after each
    // ("{1,5},{2,5.5}"), into `Dictionary`. Malformed text is logged and the rest of it ignored.
    void ReadEntries(const std::string& text);

    // Set once the server has answered that the claims are used up; never cleared.
    bool finish = false;
    // From the state answer; read by nothing.
    std::map<std::int32_t, float> Dictionary;
};

} // namespace MoneySystem
