/*
 * Resets static state that would otherwise leak from one test into the next within the same
 * process.
 */
#include "support/SdkState.h"

#include "sdk/Net.h"
#include "sdk/QMCdRedManager.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/core/TimeUtil.h"
#include "sdk/net/OxaNet.h"

namespace testing_support {

void ResetSdkState() {
    Net::ResetForTests();
    QM::QMGlobalData::Reset();
    QM::QMCdRedManager::ResetForTests();
    QM::TimeUtil::Reset();
    // A null sink detaches whatever an earlier test installed.
    QM::BalanceSink::SetSink(nullptr);
    QM::OxaNet::token.clear();
}

} // namespace testing_support
