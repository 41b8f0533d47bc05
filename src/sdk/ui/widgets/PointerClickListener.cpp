/*
 * Get reuses or adds an object's listener; each click then runs the callback bound at that moment,
 * or nothing when none is bound.
 */
#include "sdk/ui/widgets/PointerClickListener.h"

#include "engine/core/SceneObject.h"

namespace QM {

PointerClickListener* PointerClickListener::Get(engine::SceneObject* go) {
    if (!go) return nullptr;
    return go->GetOrAdd<PointerClickListener>();
}

void PointerClickListener::OnPointerClick(engine::PointerEventData&) {
    if (onClick) onClick(&Owner());
}

} // namespace QM
