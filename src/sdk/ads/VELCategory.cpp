#include "sdk/ads/VELCategory.h"

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"
#include "sdk/ads/ImpController.h"
#include "sdk/ads/Utils.h"

namespace QM {

std::string VELCategory::GetMac(Vel::Lumo::Utils* utils) {
    engine::java::Bridge* bridge = Vel::Native::ImpController::OpenClass();
    if (!utils || !bridge) return {};
    return bridge->CallString(Vel::Native::ImpController::AD_CONTROLLER_PATH, "getMac");
}

void VELCategory::PreloadAd(Vel::Lumo::MixtureAd* /*mixtureAd*/, int occasion) {
    engine::Log::Info("VELCategory PreloadAd occasion " + std::to_string(occasion) +
                      " (no ad orchestration yet)");
}

} // namespace QM
