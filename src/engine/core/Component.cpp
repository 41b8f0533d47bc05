/*
 * Reaches the scene and the runtime through the owner, and turns enabled changes into live
 * transitions.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene& Component::GetScene() const { return owner_->GetScene(); }

Runtime& Component::GetRuntime() const { return *owner_->GetScene().GetRuntime(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on || IsDestroyed()) return;
    // Stored even while the object is inactive, when no transition follows.
    enabled_ = on;
    if (!owner_ || !owner_->ActiveInHierarchy()) return;
    if (on)
        owner_->GetScene().WakeAndEnable(*this);
    else
        owner_->GetScene().MakeNotLive(*this);
}

} // namespace engine
