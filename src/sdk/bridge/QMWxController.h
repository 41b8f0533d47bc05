#pragma once
// The child "QMWxController" of the WeChat bridge: opens the Java WeChat class, keeps the current
// caller's callbacks and runs them for the Java side's answers (WAuthSuccess / WAuthFailure) sent to its
// object's name. The callbacks stay until the next caller replaces them.
#include "sdk/bridge/JavaClassController.h"
#include "sdk/bridge/QMWxDelegate.h"

#include <string>

namespace QM {

class QMWxController : public JavaClassController<QMWxController> {
    ENGINE_COMPONENT(QMWxController)

  public:
    static constexpr const char* kObjectName = "QMWxController";
    static constexpr const char* AD_CONTROLLER_PATH = "com.lumo3d.player.wutils";

    QMWxDelegate::WAuthSuccess wAuthSuccessDelegate;
    QMWxDelegate::WAuthFailure wAuthFailureDelegate;

    // The Java side's messages; false for a method this controller does not know.
    bool OnMessage(const std::string& method, const std::string& text);
};

} // namespace QM
