/*
 * Implements the value that keys timer entries, made of a shared binding and an optional owner.
 */
#include "game/TimerAction.h"

namespace Parlor {

TimerAction TimerAction::Unique(engine::Object* owner, std::function<void()> callable) {
    TimerAction a;
    if (!callable) return a;
    if (owner) {
        a.owner_.Reset(owner);
        // Tells "no owner" from "owner destroyed", since owner_.Get() is null in both cases; an
        // ownerless action stays alive.
        a.hasOwner_ = true;
    }
    a.binding_ = std::make_shared<timer_detail::CallableBinding>(std::move(callable));
    return a;
}

bool TimerAction::IsAlive() const {
    if (!binding_) return false;
    return !hasOwner_ || owner_.Get() != nullptr;
}

bool TimerAction::Invoke() const {
    if (!IsAlive()) return false;
    // Held for the call: the action may drop the last value it was reached through.
    std::shared_ptr<const timer_detail::Binding> binding = binding_;
    binding->Call();
    return true;
}

bool TimerAction::operator==(const TimerAction& other) const {
    // Two null actions are equal, and a null one never equals a bound one.
    if (!binding_ || !other.binding_) return !binding_ && !other.binding_;
    if (hasOwner_ != other.hasOwner_) return false;
    if (hasOwner_ && owner_.Identity() != other.owner_.Identity()) return false;
    return binding_->SameMethod(*other.binding_);
}

} // namespace Parlor
