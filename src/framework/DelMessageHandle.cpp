/*
 * Wraps arbitrary callables as handles and implements the life check, the call and the equality of
 * handles. All three first test binding_, whose absence marks the null handle, and then switch on
 * kind_, which tells which owner field counts.
 */
#include "framework/DelMessageHandle.h"

DelMessageHandle DelMessageHandle::Bind(engine::Object* owner, std::function<void(Notification&)> callable) {
    DelMessageHandle h;
    // Calling an empty std::function would throw, so it becomes a null handle instead.
    if (!callable) return h;
    // Without an owner kind_ stays None, and the handle counts as alive for as long as it exists.
    if (owner) {
        h.kind_ = OwnerKind::Engine;
        h.engineOwner_.Reset(owner);
    }
    h.binding_ = std::make_shared<bus_detail::CallableBinding>(std::move(callable));
    return h;
}

bool DelMessageHandle::IsAlive() const {
    if (!binding_) return false;
    switch (kind_) {
    case OwnerKind::Engine:
        return engineOwner_.Get() != nullptr;
    case OwnerKind::Shared:
        return !sharedOwner_.expired();
    case OwnerKind::None:
    case OwnerKind::Address:
        break;
    }
    return true;
}

bool DelMessageHandle::Invoke(Notification& notify) const {
    if (!binding_) return false;
    // The binding is held for the call: the handler may drop the handle it was reached through.
    std::shared_ptr<const bus_detail::Binding> binding = binding_;
    switch (kind_) {
    case OwnerKind::Engine:
        if (!engineOwner_.Get()) return false;
        break;
    case OwnerKind::Shared: {
        // One lock() both tests the owner and keeps it alive through Call; a separate expired()
        // test would leave a gap between the two.
        std::shared_ptr<const void> keep = sharedOwner_.lock();
        if (!keep) return false;
        binding->Call(notify);
        return true;
    }
    case OwnerKind::None:
    case OwnerKind::Address:
        break;
    }
    binding->Call(notify);
    return true;
}

bool DelMessageHandle::operator==(const DelMessageHandle& other) const {
    if (!binding_ || !other.binding_) return !binding_ && !other.binding_;
    if (kind_ != other.kind_) return false;
    switch (kind_) {
    case OwnerKind::Engine:
        if (engineOwner_.Identity() != other.engineOwner_.Identity()) return false;
        break;
    case OwnerKind::Shared:
        // Neither pointer ordering before the other means the same control block, which still
        // works after the owner has expired.
        if (sharedOwner_.owner_before(other.sharedOwner_) || other.sharedOwner_.owner_before(sharedOwner_))
            return false;
        break;
    case OwnerKind::Address:
        if (address_ != other.address_) return false;
        break;
    case OwnerKind::None:
        break;
    }
    return binding_->SameMethod(*other.binding_);
}
