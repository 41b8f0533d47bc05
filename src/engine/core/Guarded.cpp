/*
 * Builds the log line for a failed component call by joining the readable type name, the object's
 * path and the exception's message.
 */
#include "engine/core/Guarded.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the deleter is free; if it fails, the raw
    // name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string DescribeComponent(const std::type_info& type, const SceneObject* object) {
    return TypeName(type) + " on '" + (object ? object->Path() : std::string("<destroyed>")) + "'";
}

std::string ErrorText(const std::exception_ptr& error) {
    // Rethrowing is how the exception behind the pointer is reached; a null pointer here is
    // undefined behaviour, so callers must pass a caught one.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void LogCallbackFailure(const Component& c, const char* what, const std::exception_ptr& error) {
    Log::Exception(std::string(what) + " of " + DescribeComponent(typeid(c), c.OwnerPtr()) + ": " +
                   ErrorText(error));
}

} // namespace engine
