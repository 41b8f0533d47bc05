#pragma once
// The merge-level reward of the server game "GameLanternCat": every merge (message 102) claims with the
// level of the new cat, and the awards of a successful claim go out as message 123 ("CompositionAward").
// Main thread only.
#include "game/money/BaseSystem.h"

#include <memory>
#include <optional>
#include <string>

class Notification;

namespace MoneySystem {

class Composition : public BaseSystem, public std::enable_shared_from_this<Composition> {
  public:
    static constexpr const char* GameCode = "GameLanternCat";

    // Subscribes Upgrade to message 102. The argument is not read. The object must be owned by a
    // std::shared_ptr.
    void Init(const std::optional<std::string>& json) override;
    // Handler of message 102: claims with `level` = the level of its cat "newEntity"; without a cat the
    // claim goes out with `level` unset.
    void Upgrade(Notification& notification);
};

} // namespace MoneySystem
