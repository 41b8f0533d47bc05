#pragma once
// Base of the reward systems that the money system registry holds, one per type. Each system wraps one
// server reward game and starts in Init: the registry passes no text, except to the walking-step and
// merge-level systems, which get the JSON text of their part of the "GameLanternCat" state answer.
#include <optional>
#include <string>

namespace MoneySystem {

class BaseSystem {
  public:
    virtual ~BaseSystem() = default;
    virtual void Init(const std::optional<std::string>& json) = 0;
};

} // namespace MoneySystem
