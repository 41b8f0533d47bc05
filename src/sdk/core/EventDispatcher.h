#pragma once
// The SDK event bus: static entry points forwarding to one EventController, created on first use and
// kept to the end of the process. Listeners are EventCallback values; the forms taking an owner and a
// method make the listener from them, its argument types being the method's parameter types:
//   QM::EventDispatcher::AddEventListener(QMEventConst::EVENT_BALANCE_COIN_CHANGED, this, &View::OnCoins);
//   QM::EventDispatcher::TriggerEvent(QMEventConst::EVENT_BALANCE_COIN_CHANGED, 12.5f);
#include "sdk/core/EventCallback.h"
#include "sdk/core/EventController.h"

#include <concepts>
#include <map>
#include <type_traits>

namespace QM {

namespace event_detail {

template <class Method> struct CallbackOfMethod;
template <class C, class... P> struct CallbackOfMethod<void (C::*)(P...)> {
    using type = EventCallback<std::decay_t<P>...>;
};
template <class C, class... P> struct CallbackOfMethod<void (C::*)(P...) const> {
    using type = EventCallback<std::decay_t<P>...>;
};

} // namespace event_detail

class EventDispatcher {
  public:
    EventDispatcher() = delete;

    template <class... Args>
    static void AddEventListener(int eventType, const EventCallback<Args...>& handler) {
        Controller().AddEventListener(eventType, handler);
    }
    template <class... Args>
    static void RemoveEventListener(int eventType, const EventCallback<Args...>& handler) {
        Controller().RemoveEventListener(eventType, handler);
    }

    // Method of an engine::Object owner (held weakly).
    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && std::is_member_function_pointer_v<Method>
    static void AddEventListener(int eventType, Obj* owner, Method method) {
        AddEventListener(eventType, event_detail::CallbackOfMethod<Method>::type::Of(owner, method));
    }
    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && std::is_member_function_pointer_v<Method>
    static void RemoveEventListener(int eventType, Obj* owner, Method method) {
        RemoveEventListener(eventType, event_detail::CallbackOfMethod<Method>::type::Of(owner, method));
    }

    template <class... Ts> static void TriggerEvent(int eventType, const Ts&... args) {
        Controller().TriggerEvent(eventType, args...);
    }

    static void MarkAsPermanent(int eventType) { Controller().MarkAsPermanent(eventType); }
    static void Cleanup() { Controller().Cleanup(); }
    static bool ContainsEvent(int eventType) { return Controller().ContainsEvent(eventType); }
    static const std::map<int, EventController::ListenerChain>& TheRouter() {
        return Controller().TheRouter();
    }

  private:
    static EventController& Controller();
};

} // namespace QM
