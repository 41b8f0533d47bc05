/*
 * Bound at construction to one Runtime by reference; that Runtime must outlive it.
 */
#pragma once
namespace engine {
class Runtime;
namespace http {
class Client {
  public:
    explicit Client(Runtime& rt) : rt_(rt) {}
    void Poll() {}

  private:
    Runtime& rt_;
};
} // namespace http
} // namespace engine
