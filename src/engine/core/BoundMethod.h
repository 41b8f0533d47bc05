#pragma once
// A method bound to its owner, with an identity: the value behind bus handlers, timer actions and event
// listeners. BoundMethod<Params...> runs `void(Params...)`; a layer passing `const T&` or `T&` names
// those reference types as the parameters.
//
// Owners:
//   Of(object, &Class::Method)       an engine::Object, held weakly through its Ref: once it is destroyed
//                                    the value does nothing.
//   Of(sharedPtr, &Class::Method)    a plain object owned by std::shared_ptr, held as a std::weak_ptr and
//                                    kept alive while its method runs.
//   OfAddress(&plain, &Class::Method)  a plain object keyed by its address, with no lifetime tracking.
//   Of(&FreeFunction)                no owner.
//   Bind(object, callable)           any callable, tied to an engine::Object owner (none when null).
// A null owner, method, function or callable gives the null value.
//
// Equality: both null; or the same kind of owner, the same owner identity and the same method (the same
// member-function or function pointer, of the same type). Owner identity outlives the owner (the engine's
// control block, the shared_ptr's control block), so a new object at a recycled address never matches a
// dead owner's value; only OfAddress compares plain addresses. Callables cannot be compared: a bound
// callable equals only itself and its copies.
#include "engine/core/Object.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

template <class Method, class Obj, class... Params>
concept MethodTaking =
    std::is_member_function_pointer_v<Method> && std::is_invocable_v<Method, Obj*, Params...>;

template <class Fn, class... Params>
concept FunctionTaking = std::is_function_v<Fn> && std::is_invocable_v<Fn*, Params...>;

namespace bound_detail {

// The callable part; immutable once made and shared by the copies of a value.
template <class... Params> class Binding {
  public:
    virtual ~Binding() = default;
    virtual void Call(Params... args) const = 0;
    virtual bool SameMethod(const Binding& other) const = 0;
};

// Method identity: the same member-function (or function) pointer type and value, whatever class the
// owner was passed as.
template <class Method, class... Params> class MethodBinding : public Binding<Params...> {
  public:
    explicit MethodBinding(Method method) : method_(method) {}
    bool SameMethod(const Binding<Params...>& other) const override {
        auto* o = dynamic_cast<const MethodBinding*>(&other);
        return o != nullptr && o->method_ == method_;
    }

  protected:
    Method method_;
};

template <class Obj, class Method, class... Params>
class MemberBinding final : public MethodBinding<Method, Params...> {
  public:
    MemberBinding(Obj* self, Method method) : MethodBinding<Method, Params...>(method), self_(self) {}
    void Call(Params... args) const override {
        std::invoke(this->method_, self_, std::forward<Params>(args)...);
    }

  private:
    Obj* self_;
};

template <class Fn, class... Params> class FunctionBinding final : public MethodBinding<Fn*, Params...> {
  public:
    explicit FunctionBinding(Fn* fn) : MethodBinding<Fn*, Params...>(fn) {}
    void Call(Params... args) const override { std::invoke(this->method_, std::forward<Params>(args)...); }
};

template <class... Params> class CallableBinding final : public Binding<Params...> {
  public:
    explicit CallableBinding(std::function<void(Params...)> fn) : fn_(std::move(fn)) {}
    void Call(Params... args) const override { fn_(std::forward<Params>(args)...); }
    bool SameMethod(const Binding<Params...>& other) const override { return &other == this; }

  private:
    std::function<void(Params...)> fn_;
};

} // namespace bound_detail

template <class... Params> class BoundMethod {
  public:
    using Callable = std::function<void(Params...)>;

    // The null value.
    BoundMethod() = default;

    template <class Obj, class Method>
    requires std::derived_from<Obj, Object> && MethodTaking<Method, Obj, Params...>
    static BoundMethod Of(Obj* owner, Method method) {
        BoundMethod b;
        if (!owner || !method) return b;
        b.owner_ = Ref<Object>(static_cast<Object*>(const_cast<std::remove_cv_t<Obj>*>(owner)));
        b.binding_ = std::make_shared<bound_detail::MemberBinding<Obj, Method, Params...>>(owner, method);
        return b;
    }

    template <class Obj, class Method>
    requires MethodTaking<Method, Obj, Params...>
    static BoundMethod Of(const std::shared_ptr<Obj>& owner, Method method) {
        BoundMethod b;
        if (!owner || !method) return b;
        b.owner_ = std::weak_ptr<const void>(std::shared_ptr<const void>(owner, owner.get()));
        b.binding_ =
            std::make_shared<bound_detail::MemberBinding<Obj, Method, Params...>>(owner.get(), method);
        return b;
    }

    // No lifetime tracking: whoever registers it must remove it before the object dies.
    template <class Obj, class Method>
    requires MethodTaking<Method, Obj, Params...>
    static BoundMethod OfAddress(Obj* owner, Method method) {
        BoundMethod b;
        if (!owner || !method) return b;
        if constexpr (std::is_polymorphic_v<Obj>)
            b.owner_ = dynamic_cast<const void*>(owner); // the whole object, whatever base was passed
        else
            b.owner_ = static_cast<const void*>(owner);
        b.binding_ = std::make_shared<bound_detail::MemberBinding<Obj, Method, Params...>>(owner, method);
        return b;
    }

    template <class Fn>
    requires FunctionTaking<Fn, Params...>
    static BoundMethod Of(Fn* function) {
        BoundMethod b;
        if (!function) return b;
        b.binding_ = std::make_shared<bound_detail::FunctionBinding<Fn, Params...>>(function);
        return b;
    }

    static BoundMethod Bind(Object* owner, Callable callable) {
        BoundMethod b;
        if (!callable) return b;
        if (owner) b.owner_ = Ref<Object>(owner);
        b.binding_ = std::make_shared<bound_detail::CallableBinding<Params...>>(std::move(callable));
        return b;
    }

    bool IsNull() const { return binding_ == nullptr; }
    explicit operator bool() const { return binding_ != nullptr; }

    // Not null, and its owner (when it tracks one) still lives.
    bool IsAlive() const {
        if (!binding_) return false;
        if (auto* ref = std::get_if<Ref<Object>>(&owner_)) return ref->Get() != nullptr;
        if (auto* weak = std::get_if<std::weak_ptr<const void>>(&owner_)) return !weak->expired();
        return true;
    }

    // Runs it when it is alive; returns whether it ran. Exceptions of the method pass through.
    bool Invoke(Params... args) const {
        if (!binding_) return false;
        // Held for the call: the method may drop the last other copy of this value.
        std::shared_ptr<const bound_detail::Binding<Params...>> binding = binding_;
        if (auto* ref = std::get_if<Ref<Object>>(&owner_)) {
            if (!ref->Get()) return false;
        } else if (auto* weak = std::get_if<std::weak_ptr<const void>>(&owner_)) {
            std::shared_ptr<const void> keep = weak->lock();
            if (!keep) return false;
            binding->Call(std::forward<Params>(args)...);
            return true;
        }
        binding->Call(std::forward<Params>(args)...);
        return true;
    }

    bool operator==(const BoundMethod& other) const {
        if (!binding_ || !other.binding_) return binding_ == other.binding_;
        if (owner_.index() != other.owner_.index()) return false;
        if (auto* ref = std::get_if<Ref<Object>>(&owner_)) {
            if (ref->Identity() != std::get<Ref<Object>>(other.owner_).Identity()) return false;
        } else if (auto* weak = std::get_if<std::weak_ptr<const void>>(&owner_)) {
            const auto& o = std::get<std::weak_ptr<const void>>(other.owner_);
            if (weak->owner_before(o) || o.owner_before(*weak)) return false;
        } else if (auto* address = std::get_if<const void*>(&owner_)) {
            if (*address != std::get<const void*>(other.owner_)) return false;
        }
        return binding_ == other.binding_ || binding_->SameMethod(*other.binding_);
    }

    // For hashing, consistent with ==: the owner's identity (engine owner) or address (OfAddress); null
    // without an owner and for shared owners.
    const void* OwnerIdentity() const {
        if (auto* ref = std::get_if<Ref<Object>>(&owner_)) return ref->Identity();
        if (auto* address = std::get_if<const void*>(&owner_)) return *address;
        return nullptr;
    }

  private:
    std::shared_ptr<const bound_detail::Binding<Params...>> binding_;
    std::variant<std::monostate, Ref<Object>, std::weak_ptr<const void>, const void*> owner_;
};

} // namespace engine
