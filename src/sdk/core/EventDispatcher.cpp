/*
 * Keeps the controller in a function-local static, so calls during static initialisation find it
 * constructed.
 */
#include "sdk/core/EventDispatcher.h"

namespace QM {

EventController& EventDispatcher::Controller() {
    static EventController m_eventController;
    return m_eventController;
}

} // namespace QM
