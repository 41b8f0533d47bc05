#pragma once
// The game client's delegate as the login bootstrap would fill it: two cached ads of each kind, no
// device facts, ad blocks of replies ignored.
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/GameNet.h"

#include <memory>
#include <string>

namespace testing_support {

class GameNetStub : public QM::GameNet::GameNetDelegate {
  public:
    int GetVideoCacheNum() override { return 2; }
    int GetInsCacheNum() override { return 2; }
    int GetNativeCacheNum() override { return 2; }
    void HandleAds(std::shared_ptr<QM::GameServerAds>, const std::string&) override {}
    QM::DeviceInfo GetDeviceInfo() override { return {}; }
};

} // namespace testing_support
