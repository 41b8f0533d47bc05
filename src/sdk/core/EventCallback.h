#pragma once
// A listener of the SDK event bus: a callable taking a fixed list of argument types (none to four) and
// returning nothing. The argument types are part of the listener: EventCallback<float> is a listener
// taking one float.
//
// Ways to make one:
//   EventCallback<T...>::Of(component, &Class::Method)   owner is an engine::Object, held weakly: once it
//                                                        is destroyed the listener does nothing.
//   EventCallback<T...>::OfAddress(&plain, &Class::Method)  a plain object keyed by its address, with no
//                                                        lifetime tracking: remove it before it dies.
//   EventCallback<T...>::Of(&FreeFunction)               no owner.
//   EventCallback<T...>::Bind(owner, callable)           any callable (a lambda), tied to an engine::Object
//                                                        owner (or none when null). Callables cannot be
//                                                        compared: it equals only itself and its copies.
// Two listeners are equal when they bind the same method to the same target, even when made separately,
// so removing needs only the target and the method. Methods may take the arguments by value or by const
// reference.
#include "engine/core/BoundMethod.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace QM {

template <class... Args> class EventCallback : private engine::BoundMethod<const Args&...> {
    static_assert(sizeof...(Args) <= 4, "SDK event listeners take at most four arguments");
    static_assert((std::is_same_v<Args, std::decay_t<Args>> && ...),
                  "listener argument types are plain value types (no references or const)");
    using Base = engine::BoundMethod<const Args&...>;

  public:
    // The null listener, which the bus ignores.
    EventCallback() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && engine::MethodTaking<Method, Obj, const Args&...>
    static EventCallback Of(Obj* owner, Method method) { return EventCallback(Base::Of(owner, method)); }

    template <class Obj, class Method>
    requires engine::MethodTaking<Method, Obj, const Args&...>
    static EventCallback OfAddress(Obj* owner, Method method) {
        return EventCallback(Base::OfAddress(owner, method));
    }

    template <class Fn>
    requires engine::FunctionTaking<Fn, const Args&...>
    static EventCallback Of(Fn* function) { return EventCallback(Base::Of(function)); }

    static EventCallback Bind(engine::Object* owner, std::function<void(const Args&...)> callable) {
        return EventCallback(Base::Bind(owner, std::move(callable)));
    }

    using Base::IsNull;
    // Not null, and its owner (when it tracks one) still lives.
    using Base::IsAlive;
    // Runs the listener when it is alive; returns whether it ran. Exceptions pass through.
    using Base::Invoke;

    bool operator==(const EventCallback& other) const { return Base::operator==(other); }

  private:
    explicit EventCallback(Base bound) : Base(std::move(bound)) {}
};

} // namespace QM
