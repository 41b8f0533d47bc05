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
#include "engine/core/Object.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace QM {

namespace event_detail {

template <class... Args> class Binding {
  public:
    virtual ~Binding() = default;
    virtual void Call(const Args&... args) const = 0;
    virtual bool SameMethod(const Binding& other) const = 0;
};

template <class Method, class... Args> class MethodBinding : public Binding<Args...> {
  public:
    explicit MethodBinding(Method method) : method_(method) {}
    bool SameMethod(const Binding<Args...>& other) const override {
        auto* o = dynamic_cast<const MethodBinding*>(&other);
        return o != nullptr && o->method_ == method_;
    }

  protected:
    Method method_;
};

template <class Obj, class Method, class... Args>
class MemberBinding final : public MethodBinding<Method, Args...> {
  public:
    MemberBinding(Obj* self, Method method) : MethodBinding<Method, Args...>(method), self_(self) {}
    void Call(const Args&... args) const override { std::invoke(this->method_, self_, args...); }

  private:
    Obj* self_;
};

template <class Fn, class... Args> class FunctionBinding final : public MethodBinding<Fn*, Args...> {
  public:
    explicit FunctionBinding(Fn* fn) : MethodBinding<Fn*, Args...>(fn) {}
    void Call(const Args&... args) const override { std::invoke(this->method_, args...); }
};

template <class... Args> class CallableBinding final : public Binding<Args...> {
  public:
    explicit CallableBinding(std::function<void(const Args&...)> fn) : fn_(std::move(fn)) {}
    void Call(const Args&... args) const override { fn_(args...); }
    bool SameMethod(const Binding<Args...>& other) const override { return &other == this; }

  private:
    std::function<void(const Args&...)> fn_;
};

} // namespace event_detail

template <class... Args> class EventCallback {
    static_assert(sizeof...(Args) <= 4, "SDK event listeners take at most four arguments");
    static_assert((std::is_same_v<Args, std::decay_t<Args>> && ...),
                  "listener argument types are plain value types (no references or const)");

  public:
    // The null listener, which the bus ignores.
    EventCallback() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && std::is_member_function_pointer_v<Method> &&
        std::is_invocable_v<Method, Obj*, const Args&...>
    static EventCallback Of(Obj* owner, Method method) {
        EventCallback c;
        if (!owner || !method) return c;
        c.kind_ = OwnerKind::Engine;
        c.engineOwner_.Reset(static_cast<engine::Object*>(const_cast<std::remove_cv_t<Obj>*>(owner)));
        c.binding_ = std::make_shared<event_detail::MemberBinding<Obj, Method, Args...>>(owner, method);
        return c;
    }

    template <class Obj, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_invocable_v<Method, Obj*, const Args&...>
    static EventCallback OfAddress(Obj* owner, Method method) {
        EventCallback c;
        if (!owner || !method) return c;
        c.kind_ = OwnerKind::Address;
        if constexpr (std::is_polymorphic_v<Obj>)
            c.address_ = dynamic_cast<const void*>(owner);
        else
            c.address_ = owner;
        c.binding_ = std::make_shared<event_detail::MemberBinding<Obj, Method, Args...>>(owner, method);
        return c;
    }

    template <class Fn>
    requires std::is_function_v<Fn> && std::is_invocable_v<Fn*, const Args&...>
    static EventCallback Of(Fn* function) {
        EventCallback c;
        if (!function) return c;
        c.binding_ = std::make_shared<event_detail::FunctionBinding<Fn, Args...>>(function);
        return c;
    }

    static EventCallback Bind(engine::Object* owner, std::function<void(const Args&...)> callable) {
        EventCallback c;
        if (!callable) return c;
        if (owner) {
            c.kind_ = OwnerKind::Engine;
            c.engineOwner_.Reset(owner);
        }
        c.binding_ = std::make_shared<event_detail::CallableBinding<Args...>>(std::move(callable));
        return c;
    }

    bool IsNull() const { return binding_ == nullptr; }
    // Not null, and its owner (when it tracks one) still lives.
    bool IsAlive() const { return binding_ && (kind_ != OwnerKind::Engine || engineOwner_.Get() != nullptr); }

    // Runs the listener when it is alive; returns whether it ran. Exceptions pass through.
    bool Invoke(const Args&... args) const {
        if (!IsAlive()) return false;
        auto keep = binding_; // the listener may drop the last other copy of itself
        keep->Call(args...);
        return true;
    }

    bool operator==(const EventCallback& other) const {
        if (!binding_ || !other.binding_) return binding_ == other.binding_;
        if (kind_ != other.kind_) return false;
        if (kind_ == OwnerKind::Engine && engineOwner_.Identity() != other.engineOwner_.Identity())
            return false;
        if (kind_ == OwnerKind::Address && address_ != other.address_) return false;
        return binding_ == other.binding_ || binding_->SameMethod(*other.binding_);
    }

  private:
    enum class OwnerKind : unsigned char { None, Engine, Address };

    std::shared_ptr<const event_detail::Binding<Args...>> binding_;
    OwnerKind kind_ = OwnerKind::None;
    engine::Ref<engine::Object> engineOwner_;
    const void* address_ = nullptr;
};

} // namespace QM
