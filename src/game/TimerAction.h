#pragma once
// An action for the game's action timer: a parameterless operation, usually a method bound to its owner.
//
// Ways to make one:
//   TimerAction::Of(component, &Class::Method)  owner is an engine::Object (a component, a scene object),
//                                               held weakly: once it is destroyed the action does
//                                               nothing and the timer drops it.
//   TimerAction::Of(&FreeFunction)              no owner.
//   TimerAction::Unique(owner, callable)        any callable (a lambda) for a one-off run, tied to the
//                                               lifetime of `owner` (none when null). Callables cannot be
//                                               compared, so it equals only itself and its copies: keep
//                                               it to remove it later.
//
// Two actions are equal when they bind the same method to the same owner, even when made separately, so
// a caller can make a new value for every call and still find the entry made earlier. Owner identity
// outlives the owner (the engine's control block), so a new object at a recycled address never matches
// a dead owner's action. A null owner or function gives the null action, which the timer ignores.
#include "engine/core/BoundMethod.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <utility>

namespace Parlor {

class TimerAction : private engine::BoundMethod<> {
    using Base = engine::BoundMethod<>;

  public:
    // The null action.
    TimerAction() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && engine::MethodTaking<Method, Obj>
    static TimerAction Of(Obj* owner, Method method) { return TimerAction(Base::Of(owner, method)); }

    template <class Fn>
    requires engine::FunctionTaking<Fn>
    static TimerAction Of(Fn* function) { return TimerAction(Base::Of(function)); }

    static TimerAction Unique(engine::Object* owner, std::function<void()> callable) {
        return TimerAction(Base::Bind(owner, std::move(callable)));
    }

    using Base::IsNull;
    using Base::operator bool;
    // Not null, and its owner (when it has one) still lives.
    using Base::IsAlive;
    // Runs the action when it is alive; returns whether it ran. Exceptions of the action pass through.
    using Base::Invoke;

    bool operator==(const TimerAction& other) const { return Base::operator==(other); }

    // Consistent with ==: equal actions have the same owner identity.
    struct Hash {
        std::size_t operator()(const TimerAction& a) const noexcept {
            return std::hash<const void*>{}(a.OwnerIdentity());
        }
    };

  private:
    explicit TimerAction(Base bound) : Base(std::move(bound)) {}
};

} // namespace Parlor
