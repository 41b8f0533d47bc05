/*
 * Bound at construction to one Runtime by reference, so the Runtime must outlive it.
 */
#pragma once
#include "engine/Component.h"
namespace engine {
class Runtime;
class RoutineScheduler {
  public:
    explicit RoutineScheduler(Runtime& rt) : rt_(rt) {}
    void Step() {}
  private:
    Runtime& rt_;
};
} // namespace engine
