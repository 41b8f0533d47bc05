#pragma once
namespace engine {
class Runtime;
class TweenManager {
  public:
    explicit TweenManager(Runtime& rt) : rt_(rt) {}
    void Step(float, float) {}
  private:
    Runtime& rt_;
};
} // namespace engine
