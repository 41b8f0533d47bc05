#pragma once
// Engine-driven calls into components (lifecycle callbacks, event handlers) never let an exception escape
// into the frame: it is logged with what was called, the component's type and its object's path, and the
// frame goes on. Also the readable type names those messages (and others) use.
#include <exception>
#include <string>
#include <typeinfo>

namespace engine {

class Component;
class SceneObject;

// The demangled name of a C++ type ("Parlor::TipsPanel").
std::string TypeName(const std::type_info& type);
// "<type> on '<object path>'" ("<destroyed>" for a null object).
std::string DescribeComponent(const std::type_info& type, const SceneObject* object);
// The message of an exception ("unknown exception" for one that is not a std::exception).
std::string ErrorText(const std::exception_ptr& error);

// Logs (as an exception) that `what` of `c` failed with `error`.
void LogCallbackFailure(const Component& c, const char* what, const std::exception_ptr& error);

template <class F> void Guarded(const Component& c, const char* what, F&& call) {
    try {
        call();
    } catch (...) {
        LogCallbackFailure(c, what, std::current_exception());
    }
}

} // namespace engine
