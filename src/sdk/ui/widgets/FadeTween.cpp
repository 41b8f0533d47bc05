/*
 * Ties a canvas group's alpha to the enabled state of its object, using one tween handle.
 */
#include "sdk/ui/widgets/FadeTween.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace QM {

void FadeTween::RemapReferences(const engine::CloneMap& map) { map.Remap(canvas); }

void FadeTween::Wake() {
    if (!canvas) canvas = Owner().Get<engine::CanvasGroup>();
    if (engine::CanvasGroup* group = canvas.Get()) group->alpha = 0;
}

void FadeTween::OnEnable() {
    fade_.Kill();
    // Wake or OnDisable has already set alpha to 0, so the fade starts from transparent.
    if (engine::CanvasGroup* group = canvas.Get()) fade_ = engine::tween::Fade(group, 1, kFadeSeconds);
}

void FadeTween::OnDisable() {
    fade_.Kill();
    if (engine::CanvasGroup* group = canvas.Get()) group->alpha = 0;
}

} // namespace QM
