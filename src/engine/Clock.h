#pragma once
namespace engine {
class Clock {
  public:
    Clock() = default;
};
} // namespace engine
