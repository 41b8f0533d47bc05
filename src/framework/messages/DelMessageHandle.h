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
#include "engine/core/BoundMethod.h"

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

class Notification;

class DelMessageHandle : private engine::BoundMethod<Notification&> {
    using Base = engine::BoundMethod<Notification&>;

  public:
    // The null handle.
    DelMessageHandle() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, engine::Object> && engine::MethodTaking<Method, Obj, Notification&>
    static DelMessageHandle Of(Obj* owner, Method method) {
        return DelMessageHandle(Base::Of(owner, method));
    }

    template <class Obj, class Method>
    requires engine::MethodTaking<Method, Obj, Notification&>
    static DelMessageHandle Of(const std::shared_ptr<Obj>& owner, Method method) {
        return DelMessageHandle(Base::Of(owner, method));
    }

    // No lifetime tracking: see the header comment.
    template <class Obj, class Method>
    requires engine::MethodTaking<Method, Obj, Notification&>
    static DelMessageHandle OfAddress(Obj* owner, Method method) {
        return DelMessageHandle(Base::OfAddress(owner, method));
    }

    template <class Fn>
    requires engine::FunctionTaking<Fn, Notification&>
    static DelMessageHandle Of(Fn* function) { return DelMessageHandle(Base::Of(function)); }

    static DelMessageHandle Bind(engine::Object* owner, std::function<void(Notification&)> callable) {
        return DelMessageHandle(Base::Bind(owner, std::move(callable)));
    }

    using Base::IsNull;
    using Base::operator bool;
    // True when the handle is not null and its owner (if it tracks one) still lives. Handles made with
    // OfAddress or without an owner are always alive.
    using Base::IsAlive;

    // Runs the handler when it is alive; returns whether it ran. Exceptions of the handler pass through.
    using Base::Invoke;
    void operator()(Notification& notify) const { Invoke(notify); }

    bool operator==(const DelMessageHandle& other) const { return Base::operator==(other); }

  private:
    explicit DelMessageHandle(Base bound) : Base(std::move(bound)) {}
};
