#pragma once
// Extension operations over the ad bridge's components.
#include <string>

namespace Vel::Lumo {
class MixtureAd;
class Utils;
} // namespace Vel::Lumo

namespace QM {

class VELCategory {
  public:
    VELCategory() = delete;

    // getMac() of the Java ad class; empty without a Java side, an open class or a component.
    static std::string GetMac(Vel::Lumo::Utils* utils);
    // Preloads the rewarded-video units configured for an occasion (0 start, 2 network back). The ad
    // orchestration is not built yet: this only logs the request.
    static void PreloadAd(Vel::Lumo::MixtureAd* mixtureAd, int occasion);
};

} // namespace QM
