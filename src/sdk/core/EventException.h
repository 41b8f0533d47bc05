#pragma once
// The error the SDK event bus raises when the argument types of a listener or a raise do not match the
// listeners already registered for an id. It may carry the error that caused it.
#include <exception>
#include <stdexcept>
#include <string>

namespace QM {

class EventException : public std::runtime_error {
  public:
    explicit EventException(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), inner_(std::move(inner)) {}

    const std::exception_ptr& Inner() const { return inner_; }

  private:
    std::exception_ptr inner_;
};

} // namespace QM
