/*
 * Bound at construction to one Runtime by reference; that Runtime must outlive it.
 */
#pragma once
namespace engine {
class Runtime;
class Resources {
  public:
    explicit Resources(Runtime& rt) : rt_(rt) {}
  private:
    Runtime& rt_;
};
} // namespace engine
