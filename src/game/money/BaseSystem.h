#pragma once
// Base of the reward systems that the money system registry holds, one per type. Each system wraps one
// server reward game. Its start operation (Init with the system's JSON text) comes with the registry's
// own start.
namespace MoneySystem {

class BaseSystem {
  public:
    virtual ~BaseSystem() = default;
};

} // namespace MoneySystem
