/*
 * Turns a dismiss reason into text through a table indexed by the enum's number.
 */
#include "sdk/rewards/QMRedDismissReason.h"

namespace QM {

std::string QMRedDismissReasonName(QMRedDismissReason reason) {
    // The order must match the enum's values: ServerNo is 8 and reads the ninth entry.
    static constexpr const char* kNames[] = {"UserClose", "SettleComplete", "SettleFailed",   "AdErr",
                                             "DataEmpty", "NetErr",         "DeveloperClose", "TimeNoYet",
                                             "ServerNo",  "MaxLimit",       "NoInitialized"};
    const int value = static_cast<int>(reason);
    if (value >= 0 && value < static_cast<int>(std::size(kNames))) return kNames[value];
    return std::to_string(value);
}

} // namespace QM
