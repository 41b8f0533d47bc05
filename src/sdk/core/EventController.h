#pragma once
// The table behind the SDK event bus (EventDispatcher forwards to one of these).
//
// Per event id a chain of listeners in registration order; every listener of a chain takes the same
// argument types, and adding, removing or raising with other types raises EventException at the caller
// with nothing changed. A raise runs the listeners of the chain as it is at that moment: listeners added
// or removed during the delivery take effect at the next raise. An exception thrown by a listener is
// caught and dropped, and the next listener runs. A listener whose owner was destroyed is skipped, and
// dropped after the delivery.
// An id whose chain becomes empty is removed. Main thread only.
#include "sdk/core/EventCallback.h"
#include "sdk/core/EventException.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace QM {

namespace event_detail {

// The argument type a raise delivers for a value of type T: text literals become std::string.
template <class T> struct Delivered { using type = std::decay_t<T>; };
template <> struct Delivered<const char*> { using type = std::string; };
template <> struct Delivered<char*> { using type = std::string; };
template <class T> using DeliveredT = typename Delivered<std::decay_t<T>>::type;

} // namespace event_detail

class EventController {
  public:
    struct ListenerChain {
        std::type_index signature;
        std::string signatureName;
        // Each entry is an EventCallback of the chain's signature.
        std::vector<std::shared_ptr<const void>> listeners;
    };

    template <class... Args> void AddEventListener(int eventType, const EventCallback<Args...>& handler) {
        ListenerChain& chain = m_theRouter.try_emplace(eventType, EmptyChain<Args...>()).first->second;
        if (chain.listeners.empty()) {
            chain.signature = typeid(void(Args...));
            chain.signatureName = SignatureName<Args...>();
        } else if (chain.signature != typeid(void(Args...))) {
            ThrowAddMismatch(eventType, chain.signatureName, SignatureName<Args...>());
        }
        chain.listeners.push_back(std::make_shared<const EventCallback<Args...>>(handler));
    }

    template <class... Args> void RemoveEventListener(int eventType, const EventCallback<Args...>& handler) {
        auto it = m_theRouter.find(eventType);
        if (it == m_theRouter.end()) return;
        ListenerChain& chain = it->second;
        if (!chain.listeners.empty() && chain.signature != typeid(void(Args...)))
            ThrowRemoveMismatch(eventType, chain.signatureName, SignatureName<Args...>());
        for (std::size_t i = chain.listeners.size(); i-- > 0;) {
            if (*std::static_pointer_cast<const EventCallback<Args...>>(chain.listeners[i]) == handler) {
                chain.listeners.erase(chain.listeners.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (chain.listeners.empty()) m_theRouter.erase(it);
    }

    // The argument types of the raise are those of the values given (text literals count as
    // std::string): raising 1000 with 5 raises with an int, with 5.0f with a float.
    template <class... Ts> void TriggerEvent(int eventType, const Ts&... args) {
        Deliver<event_detail::DeliveredT<Ts>...>(eventType, event_detail::DeliveredT<Ts>(args)...);
    }

    void MarkAsPermanent(int eventType) { m_permanentEvents.push_back(eventType); }
    // Removes every id that is not permanent, with its listeners.
    void Cleanup();
    bool ContainsEvent(int eventType) const { return m_theRouter.contains(eventType); }
    const std::map<int, ListenerChain>& TheRouter() const { return m_theRouter; }

  private:
    template <class... Args> static ListenerChain EmptyChain() {
        return ListenerChain{typeid(void(Args...)), SignatureName<Args...>(), {}};
    }
    template <class... Args> static std::string SignatureName() { return Demangle(typeid(void(Args...))); }

    template <class... Args> void Deliver(int eventType, const Args&... args) {
        auto it = m_theRouter.find(eventType);
        if (it == m_theRouter.end()) return;
        if (it->second.signature != typeid(void(Args...))) ThrowTriggerMismatch(eventType);
        const std::vector<std::shared_ptr<const void>> snapshot = it->second.listeners;
        for (const auto& entry : snapshot) {
            try {
                std::static_pointer_cast<const EventCallback<Args...>>(entry)->Invoke(args...);
            } catch (...) {
                // A failing listener must not keep the others from hearing the event.
            }
        }
        PruneDead<Args...>(eventType);
    }

    // Drops the listeners whose owner was destroyed, and the id when nothing is left.
    template <class... Args> void PruneDead(int eventType) {
        auto it = m_theRouter.find(eventType);
        if (it == m_theRouter.end() || it->second.signature != typeid(void(Args...))) return;
        std::erase_if(it->second.listeners, [](const std::shared_ptr<const void>& entry) {
            return !std::static_pointer_cast<const EventCallback<Args...>>(entry)->IsAlive();
        });
        if (it->second.listeners.empty()) m_theRouter.erase(it);
    }

    static std::string Demangle(const std::type_info& type);
    [[noreturn]] static void ThrowAddMismatch(int eventType, const std::string& current,
                                              const std::string& adding);
    [[noreturn]] static void ThrowRemoveMismatch(int eventType, const std::string& current,
                                                 const std::string& adding);
    [[noreturn]] static void ThrowTriggerMismatch(int eventType);

    std::map<int, ListenerChain> m_theRouter;
    std::vector<int> m_permanentEvents;
};

} // namespace QM
