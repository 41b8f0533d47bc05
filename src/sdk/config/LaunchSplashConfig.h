#pragma once
// Launch splash advertisement settings of the SDK configuration (carried, not read by the program).
#include <string>

namespace QM {

struct LaunchSplashConfig {
    std::string subSceneId;
    std::string adUnitId;
    std::string placementId;
};

} // namespace QM
