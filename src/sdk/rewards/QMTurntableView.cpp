/*
 * Reports NetErr to the listener before returning null, so the failure is heard before the caller
 * sees the result.
 */
#include "sdk/rewards/QMTurntableView.h"

#include "engine/platform/Log.h"

namespace QM {

QMTurntableView* QMTurntableView::Show(std::shared_ptr<QMTurntableDelegate> lifeDelegate) {
    engine::Log::Info("QMTurntableView.Show: no lucky wheel");
    if (lifeDelegate) lifeDelegate->OnFailed(QMRedDismissReason::NetErr);
    return nullptr;
}

} // namespace QM
