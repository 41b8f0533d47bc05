/*
 * Bound at construction to one Runtime by reference; that Runtime must outlive it.
 */
#pragma once
namespace engine {
class Runtime;
class EventSystem {
  public:
    explicit EventSystem(Runtime& rt) : rt_(rt) {}
    void ProcessQueued() {}
  private:
    Runtime& rt_;
};
} // namespace engine
