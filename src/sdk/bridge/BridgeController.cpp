#include "sdk/bridge/BridgeController.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/Net.h"
#include "sdk/ads/SdkMgr.h"
#include "sdk/ads/VELCategory.h"

namespace QM {

namespace {
// The ad-preload occasion "the network came back".
constexpr int kNetworkBackOccasion = 2;
} // namespace

bool BridgeController::OnMessage(const std::string& method, const std::string& /*text*/) {
    if (method == "NetworkAvailable") {
        NetworkAvailable();
        return true;
    }
    if (method == "NetworkUnAvailable") {
        NetworkUnAvailable();
        return true;
    }
    return false;
}

void BridgeController::NetworkAvailable() {
    engine::Log::Info("VEL NetworkAvailable");
    VELCategory::PreloadAd(Vel::Lumo::SdkMgr::MixtureAd.Get(), kNetworkBackOccasion);
    // The login bootstrap runs again until a login has succeeded.
    if (!Net::IsInitialized()) Net::Init(nullptr);
}

void BridgeController::NetworkUnAvailable() { engine::Log::Info("VEL NetworkUnAvailable"); }

} // namespace QM
