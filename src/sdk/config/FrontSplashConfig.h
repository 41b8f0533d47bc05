#pragma once
// Splash advertisement shown when the app returns to the front (carried, not read by the program).
#include <string>

namespace QM {

struct FrontSplashConfig {
    std::string subSceneId;
    int frontSplashTime = 0;
};

} // namespace QM
