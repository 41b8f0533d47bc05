#pragma once
// One countdown red envelope of the template configuration. Its server game code is "GameBubble__" + Id.
#include "sdk/core/QMCDRedType.h"

#include <string>

namespace QM {

struct CdRedInfo {
    std::string Id;
    QMCDRedType type = QMCDRedType::Fix;
    bool autoStartCd = false; // start counting down at login
    std::string title;
    std::string content;
    std::string tips;
    std::string cdRedVideoAdId;
    std::string cdRedDoubleVideoAdId;
    std::string cdRedNativeAdId;
    std::string cdRedNativeDoubleAdId;
    std::string cdRedInsAdId;
};

} // namespace QM
