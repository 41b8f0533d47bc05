#pragma once
// The child "BridgeController" of the SDK bridge: opens the Java utility class and receives the Java
// side's network notices (NetworkAvailable / NetworkUnAvailable) sent to its object's name.
#include "sdk/bridge/JavaClassController.h"

#include <string>

namespace QM {

class BridgeController : public JavaClassController<BridgeController> {
    ENGINE_COMPONENT(BridgeController)

  public:
    static constexpr const char* kObjectName = "BridgeController";
    static constexpr const char* AD_CONTROLLER_PATH = "com.lumo3d.player.qmutlis";

    // The Java side's messages; false for a method this controller does not know.
    bool OnMessage(const std::string& method, const std::string& text);

  private:
    void NetworkAvailable();
    void NetworkUnAvailable();
};

} // namespace QM
