/*
 * Holds the event table's non-template parts: the sweep of ids not marked permanent, readable type
 * names and the three mismatch errors. The header's templates compare a chain's signature first
 * and call a thrower here on a mismatch, so no listener has been added, removed or run by then.
 */
#include "sdk/core/EventController.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace QM {

void EventController::Cleanup() {
    for (auto it = m_theRouter.begin(); it != m_theRouter.end();) {
        const bool permanent = std::find(m_permanentEvents.begin(), m_permanentEvents.end(), it->first) !=
                               m_permanentEvents.end();
        // erase returns the iterator after the removed entry; the erased one may no longer be
        // advanced, so the loop header has no increment.
        it = permanent ? std::next(it) : m_theRouter.erase(it);
    }
}

std::string EventController::Demangle(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : type.name();
    // The demangler allocates its result with malloc, hence free once copied; a null from a failed
    // call is harmless here.
    std::free(name);
    return result;
}

void EventController::ThrowAddMismatch(int eventType, const std::string& current, const std::string& adding) {
    throw EventException("Try to add not correct event " + std::to_string(eventType) + ". Current type is " +
                         current + ", adding type is " + adding + ".");
}

void EventController::ThrowRemoveMismatch(int eventType, const std::string& current,
                                          const std::string& adding) {
    throw EventException("Remove listener " + std::to_string(eventType) + "\" failed, Current type is " +
                         current + ", adding type is " + adding + ".");
}

void EventController::ThrowTriggerMismatch(int eventType) {
    throw EventException("TriggerEvent " + std::to_string(eventType) +
                         " error: types of parameters are not match.");
}

} // namespace QM
