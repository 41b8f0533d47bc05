#pragma once
// The walking-step reward of the server game "GameLanternCat": adds up the metres the walking cat covers
// (message 126) and, once the sum reaches a threshold drawn from the server's range, claims with the
// distance of the message that crossed it and starts counting again from 0. The awards of a successful
// claim go out as message 122 ("stepAward"), and its answer brings the record for the next threshold.
// A threshold of 0 or less (an empty or missing range) switches the claims off for the run. Main thread
// only.
#include "game/money/BaseSystem.h"
#include "game/money/StepItem.h"

#include <memory>
#include <optional>
#include <string>

class Notification;

namespace QM {
struct GameData;
}

namespace MoneySystem {

class StepSystem : public BaseSystem, public std::enable_shared_from_this<StepSystem> {
  public:
    static constexpr const char* GameCode = "GameLanternCat";

    // `json` is the JSON text of the step-award record; it draws the first threshold and subscribes
    // Walk to message 126. The object must be owned by a std::shared_ptr.
    void Init(const std::optional<std::string>& json) override;
    // Handler of message 126: its float "Step" (0 when missing) to Compare.
    void Walk(Notification& notification);
    // Adds `distance` and claims once the threshold is reached.
    void Compare(float distance);

    // The request text of a distance: up to seven significant digits, "." as decimal point.
    static std::string StepText(float distance);

    StepItem step;
    // The current threshold.
    float stepNumber = 0;
    // The distance added up since the last claim.
    float stepIndex = 0;

  private:
    // A whole number from rangeMin (included) to rangeMax (excluded); rangeMin when the range is empty.
    void NewThreshold();
    // The answer to a claim: awards to message 122, the answer's record to the next threshold.
    void OnClaimed(const std::shared_ptr<QM::GameData>& data);
};

} // namespace MoneySystem
