/*
 * Records a visit to the balance page in the log and in analytics, with the same source in both.
 */
#include "sdk/QMWithdrawEntranceView.h"

#include "engine/platform/Log.h"
#include "sdk/ads/EventTrackCategory.h"

namespace QM {

void QMWithdrawEntranceView::Show(const std::string& source) {
    engine::Log::Info("enter_balance source:" + source);
    TextDict parameters;
    parameters.Set("source", source);
    EventTrackCategory::Track("enter_balance", parameters);
}

} // namespace QM
