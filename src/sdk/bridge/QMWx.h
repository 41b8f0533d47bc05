#pragma once
// WeChat authorisation through the Java WeChat class: one persistent scene object "QMWx" with the child
// "QMWxController" that opens the class and receives WAuthSuccess / WAuthFailure.
#include "engine/core/Component.h"
#include "sdk/bridge/QMWxDelegate.h"

#include <string>

namespace QM {

class QMWx : public engine::Component {
    ENGINE_COMPONENT(QMWx)

  public:
    // Once per run: creates (or adopts) the object and its controller, then initSdk(appId, debug) when
    // the controller has the class open.
    static void Init(const std::string& appId, bool debug);
    static bool IsInitialized();
    // Asks for an authorisation code. The callbacks replace the previous caller's; exactly one of them
    // runs per answer of the Java side. Without a Java side didFailure("RuntimePlatform Not Android"),
    // before Init (no controller) didFailure("not initialised") and with the class not open
    // didFailure("WeChat class not open") run at once.
    static void SendAuth(QMWxDelegate::WAuthSuccess didSuccess, QMWxDelegate::WAuthFailure didFailure);
};

} // namespace QM
