/*
 * Answers an envelope offer at once, with OnFailed called before Triggered returns, and passes
 * moves and hiding on to the view's scene object, doing nothing when that object is gone.
 */
#include "sdk/rewards/QMBubbleRedView.h"

#include "engine/anim/Tween.h"
#include "engine/platform/Log.h"

namespace QM {

void QMBubbleRedView::Triggered(engine::Vec3, std::shared_ptr<QMRedLifeDelegate> lifeDelegate) {
    engine::Log::Info("QMBubbleRedView.Triggered: no bubble envelope state");
    if (lifeDelegate) lifeDelegate->OnFailed(QMRedDismissReason::ServerNo);
}

void QMBubbleRedView::Move(engine::Vec3 position, float duration) {
    if (engine::SceneObject* go = GetGameObject()) engine::tween::Move(go, position, duration);
}

void QMBubbleRedView::Hide() {
    if (engine::SceneObject* go = GetGameObject()) go->SetActive(false);
}

} // namespace QM
