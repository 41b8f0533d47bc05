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
#include "engine/core/Object.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace Parlor {

namespace timer_detail {

class Binding {
  public:
    virtual ~Binding() = default;
    virtual void Call() const = 0;
    virtual bool SameMethod(const Binding& other) const = 0;
};

template <class Method> class MethodBinding : public Binding {
  public:
    explicit MethodBinding(Method method) : method_(method) {}
    bool SameMethod(const Binding& other) const override {
        auto* o = dynamic_cast<const MethodBinding<Method>*>(&other);
        return o != nullptr && o->method_ == method_;
    }

  protected:
    Method method_;
};

template <class Obj, class Method> class MemberBinding final : public MethodBinding<Method> {
  public:
    MemberBinding(Obj* self, Method method) : MethodBinding<Method>(method), self_(self) {}
    void Call() const override { std::invoke(this->method_, self_); }

  private:
    Obj* self_;
};

template <class Fn> class FunctionBinding final : public MethodBinding<Fn*> {
  public:
    explicit FunctionBinding(Fn* fn) : MethodBinding<Fn*>(fn) {}
    void Call() const override { std::invoke(this->method_); }
};

class CallableBinding final : public Binding {
  public:
    explicit CallableBinding(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Call() const override { fn_(); }
    bool SameMethod(const Binding& other) const override { return &other == this; }

  private:
    std::function<void()> fn_;
};

} // namespace timer_detail

class TimerAction {
  public:
    // The null action.
    TimerAction() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && std::is_member_function_pointer_v<Method> &&
        std::is_invocable_v<Method, Obj*>
    static TimerAction Of(Obj* owner, Method method) {
        TimerAction a;
        if (!owner || !method) return a;
        a.owner_.Reset(static_cast<engine::Object*>(const_cast<std::remove_cv_t<Obj>*>(owner)));
        a.hasOwner_ = true;
        a.binding_ = std::make_shared<timer_detail::MemberBinding<Obj, Method>>(owner, method);
        return a;
    }

    template <class Fn>
    requires std::is_function_v<Fn> && std::is_invocable_v<Fn*>
    static TimerAction Of(Fn* function) {
        TimerAction a;
        if (!function) return a;
        a.binding_ = std::make_shared<timer_detail::FunctionBinding<Fn>>(function);
        return a;
    }

    static TimerAction Unique(engine::Object* owner, std::function<void()> callable);

    bool IsNull() const { return binding_ == nullptr; }
    explicit operator bool() const { return binding_ != nullptr; }
    // Not null, and its owner (when it has one) still lives.
    bool IsAlive() const;
    // Runs the action when it is alive; returns whether it ran. Exceptions of the action pass through.
    bool Invoke() const;

    bool operator==(const TimerAction& other) const;

    // Consistent with ==: equal actions have the same owner identity.
    struct Hash {
        std::size_t operator()(const TimerAction& a) const noexcept {
            return std::hash<const void*>{}(a.owner_.Identity());
        }
    };

  private:
    std::shared_ptr<const timer_detail::Binding> binding_;
    engine::Ref<engine::Object> owner_;
    bool hasOwner_ = false;
};

} // namespace Parlor
