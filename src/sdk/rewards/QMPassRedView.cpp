/*
 * Turns down an offer synchronously: a listener gets OnFailed before Triggered returns, and the
 * title is ignored.
 */
#include "sdk/rewards/QMPassRedView.h"

#include "engine/platform/Log.h"

namespace QM {

void QMPassRedView::Triggered(std::shared_ptr<QMRedLifeDelegate> lifeDelegate,
                              const std::optional<std::string>&) {
    engine::Log::Info("QMPassRedView.Triggered: no level-pass envelope state");
    if (lifeDelegate) lifeDelegate->OnFailed(QMRedDismissReason::ServerNo);
}

} // namespace QM
