#pragma once
// Why a reward screen did not open or why it closed, as its listeners are told.
#include <string>

namespace QM {

enum class QMRedDismissReason {
    UserClose = 0,
    SettleComplete = 1,
    SettleFailed = 2,
    AdErr = 3,
    DataEmpty = 4,
    NetErr = 5,
    DeveloperClose = 6,
    TimeNoYet = 7,
    ServerNo = 8,
    MaxLimit = 9,
    NoInitialized = 10,
};

// The value's name ("UserClose" ... "NoInitialized"); the number as text for a value outside the list.
std::string QMRedDismissReasonName(QMRedDismissReason reason);

} // namespace QM
