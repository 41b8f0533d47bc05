#pragma once
// A handler of the game's bus (MessageDispacher): a method bound to its owner, or a free function, that
// takes the message. Methods and functions may take `Notification&` or `const Notification&`.
//
// Ways to make one:
//   DelMessageHandle::Of(component, &Class::Method)   owner is an engine::Object (a component, a scene
//                                                      object). It is held weakly: once it is destroyed
//                                                      the handle does nothing and the bus drops it.
//   DelMessageHandle::Of(sharedPtr, &Class::Method)   a plain object owned by std::shared_ptr, held as a
//                                                      std::weak_ptr: same as above once the last owner
//                                                      lets go; it is kept alive while its method runs.
//   DelMessageHandle::OfAddress(&plain, &Class::Method)  a plain object keyed by its address, with NO
//                                                      lifetime tracking: whoever registers it must remove
//                                                      it before the object dies.
//   DelMessageHandle::Of(&FreeFunction)               no owner.
//   DelMessageHandle::Bind(owner, callable)           any callable (a lambda), tied to the lifetime of an
//                                                      engine::Object owner (or to none when null).
//                                                      Callables cannot be compared, so such a handle
//                                                      equals only itself and its copies: keep it to
//                                                      remove it later.
// A null owner gives a null handle, which the bus ignores.
//
// Two handles are equal when they have the same kind of owner, the same owner identity and the same
// method: a handle made again for the same object and method equals the first one, the same method of
// two objects gives two different handles. Owner identity outlives the owner (the engine's control
// block, the shared_ptr's control block), so a new object at a recycled address never matches a dead
// owner's handle; only OfAddress compares plain addresses.
#include "engine/core/Object.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

class Notification;

namespace bus_detail {

// The callable part of a handle; immutable once made and shared by the handle's copies.
class Binding {
  public:
    virtual ~Binding() = default;
    virtual void Call(Notification& notify) const = 0;
    virtual bool SameMethod(const Binding& other) const = 0;
};

// Method identity: two bindings of the same member-function (or function) pointer type and value.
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
    void Call(Notification& notify) const override { std::invoke(this->method_, self_, notify); }

  private:
    Obj* self_;
};

template <class Fn> class FunctionBinding final : public MethodBinding<Fn*> {
  public:
    explicit FunctionBinding(Fn* fn) : MethodBinding<Fn*>(fn) {}
    void Call(Notification& notify) const override { std::invoke(this->method_, notify); }
};

class CallableBinding final : public Binding {
  public:
    explicit CallableBinding(std::function<void(Notification&)> fn) : fn_(std::move(fn)) {}
    void Call(Notification& notify) const override { fn_(notify); }
    bool SameMethod(const Binding& other) const override { return &other == this; }

  private:
    std::function<void(Notification&)> fn_;
};

template <class Method, class Obj>
concept NotificationMethod =
    std::is_member_function_pointer_v<Method> && std::is_invocable_v<Method, Obj*, Notification&>;

template <class Fn>
concept NotificationFunction = std::is_function_v<Fn> && std::is_invocable_v<Fn*, Notification&>;

} // namespace bus_detail

class DelMessageHandle {
  public:
    // The null handle.
    DelMessageHandle() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && bus_detail::NotificationMethod<Method, Obj>
    static DelMessageHandle Of(Obj* owner, Method method) {
        DelMessageHandle h;
        if (!owner) return h;
        h.kind_ = OwnerKind::Engine;
        h.engineOwner_.Reset(static_cast<engine::Object*>(const_cast<std::remove_cv_t<Obj>*>(owner)));
        h.binding_ = std::make_shared<bus_detail::MemberBinding<Obj, Method>>(owner, method);
        return h;
    }

    template <class Obj, class Method>
    requires bus_detail::NotificationMethod<Method, Obj>
    static DelMessageHandle Of(const std::shared_ptr<Obj>& owner, Method method) {
        DelMessageHandle h;
        if (!owner) return h;
        h.kind_ = OwnerKind::Shared;
        h.sharedOwner_ = std::shared_ptr<const void>(owner, owner.get());
        h.binding_ = std::make_shared<bus_detail::MemberBinding<Obj, Method>>(owner.get(), method);
        return h;
    }

    // No lifetime tracking: see the header comment.
    template <class Obj, class Method>
    requires bus_detail::NotificationMethod<Method, Obj>
    static DelMessageHandle OfAddress(Obj* owner, Method method) {
        DelMessageHandle h;
        if (!owner) return h;
        h.kind_ = OwnerKind::Address;
        if constexpr (std::is_polymorphic_v<Obj>)
            h.address_ = dynamic_cast<const void*>(owner); // the whole object, whatever base was passed
        else
            h.address_ = owner;
        h.binding_ = std::make_shared<bus_detail::MemberBinding<Obj, Method>>(owner, method);
        return h;
    }

    template <class Fn>
    requires bus_detail::NotificationFunction<Fn>
    static DelMessageHandle Of(Fn* function) {
        DelMessageHandle h;
        if (!function) return h;
        h.binding_ = std::make_shared<bus_detail::FunctionBinding<Fn>>(function);
        return h;
    }

    static DelMessageHandle Bind(engine::Object* owner, std::function<void(Notification&)> callable);

    bool IsNull() const { return binding_ == nullptr; }
    explicit operator bool() const { return binding_ != nullptr; }
    // True when the handle is not null and its owner (if it tracks one) still lives. Handles made with
    // OfAddress or without an owner are always alive.
    bool IsAlive() const;

    // Runs the handler when it is alive; returns whether it ran. Exceptions of the handler pass through.
    bool Invoke(Notification& notify) const;
    void operator()(Notification& notify) const { Invoke(notify); }

    bool operator==(const DelMessageHandle& other) const;

  private:
    enum class OwnerKind : unsigned char { None, Engine, Shared, Address };

    std::shared_ptr<const bus_detail::Binding> binding_;
    OwnerKind kind_ = OwnerKind::None;
    engine::Ref<engine::Object> engineOwner_;
    std::weak_ptr<const void> sharedOwner_;
    const void* address_ = nullptr;
};
