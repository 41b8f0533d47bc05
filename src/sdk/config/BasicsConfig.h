#pragma once
// Basic settings nested in QM::QMConfig. appKey identifies the app at the SDK's servers; without it the
// SDK does not start. The nested records are always present.
#include "sdk/config/FrontSplashConfig.h"
#include "sdk/config/LaunchSplashConfig.h"
#include "sdk/config/Side.h"

#include <string>

namespace QM {

struct BasicsConfig {
    std::string model;
    std::string appKey;
    std::string appID;
    std::string gdtAppId;
    std::string baiDuAppId;
    std::string ksAppId;
    LaunchSplashConfig launchSplashConfig;
    FrontSplashConfig frontSplashConfig;
    int preloadNativeWidth = 0;
    Side side;
};

} // namespace QM
