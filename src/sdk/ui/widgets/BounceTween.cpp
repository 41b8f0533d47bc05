/*
 * Queues three scale tweens on the owner at each enable; appended steps run back to back, so the
 * object overshoots, undershoots and settles at full size.
 */
#include "sdk/ui/widgets/BounceTween.h"

#include "engine/anim/Sequence.h"
#include "engine/anim/Tween.h"
#include "engine/core/SceneObject.h"

namespace QM {

void BounceTween::OnEnable() {
    engine::SceneObject* go = &Owner();
    engine::tween::NewSequence()
        ->Append(engine::tween::Scale(go, 1.2f, kStepSeconds))
        ->Append(engine::tween::Scale(go, 0.9f, kStepSeconds))
        ->Append(engine::tween::Scale(go, 1.0f, kStepSeconds))
        ->SetTarget(go);
}

} // namespace QM
