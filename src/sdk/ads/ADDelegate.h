#pragma once
// Callback shapes of the ad answers; each receives the ad id.
#include <functional>
#include <string>

namespace Vel::Lumo {

struct ADDelegate {
    using DidLoaded = std::function<void(const std::string& adId)>;
    using DidLoadFail = std::function<void(const std::string& adId)>;
    using DidShow = std::function<void(const std::string& adId)>;
    using DidFail = std::function<void(const std::string& adId)>;
    using DidReward = std::function<void(const std::string& adId)>;
    using DidClick = std::function<void(const std::string& adId)>;
    using DidHide = std::function<void(const std::string& adId)>;
};

} // namespace Vel::Lumo
