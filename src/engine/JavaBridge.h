/*
 * Bound at construction to one Runtime by reference, so the Runtime must outlive it.
 */
#pragma once
namespace engine {
class Runtime;
namespace java {
class Bridge {
  public:
    explicit Bridge(Runtime& rt) : rt_(rt) {}
    void DeliverQueued() {}

  private:
    Runtime& rt_;
};
} // namespace java
} // namespace engine
