#pragma once
// The SDK's own bridge to the Java utility class, used for network-change notices: one persistent scene
// object "QMSDKBridge" with the child "BridgeController" that opens the class and receives
// NetworkAvailable / NetworkUnAvailable.
//
// Init comes up once: it creates the object, or adopts an existing object of that name (creating its
// controller child when it has none), so the flag always stands for a live object and controller.
#include "engine/core/Component.h"

namespace QM {

class QMSDKBridge : public engine::Component {
    ENGINE_COMPONENT(QMSDKBridge)

  public:
    // Brings the bridge up unless its object lives; needs a live runtime.
    static void Init();
    // True while the bridge's object lives.
    static bool isInitialized();
    // registerNetworkChange() / unregisterNetworkChange() on the Java class when the controller has it
    // open; nothing otherwise.
    static void RegisterNetworkChange();
    static void UnRegisterNetworkChange();
};

} // namespace QM
