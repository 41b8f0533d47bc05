/*
 * Keeps a reference to the Runtime given at construction, which must outlive this object.
 */
#pragma once
namespace engine {
class Runtime;
class Application {
  public:
    explicit Application(Runtime& rt) : rt_(rt) {}

  private:
    Runtime& rt_;
};
} // namespace engine
