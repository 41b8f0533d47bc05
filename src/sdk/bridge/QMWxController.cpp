#include "sdk/bridge/QMWxController.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Log.h"

namespace QM {

bool QMWxController::OnMessage(const std::string& method, const std::string& text) {
    // The callbacks run from copies: a callback may replace them (a new SendAuth) while it runs.
    if (method == "WAuthSuccess") {
        // The code itself is never logged.
        engine::Log::Info(wAuthSuccessDelegate ? "QMWx WAuthSuccess: code received"
                                               : "QMWx WAuthSuccess: no caller waiting");
        if (QMWxDelegate::WAuthSuccess callback = wAuthSuccessDelegate) callback(text);
        return true;
    }
    if (method == "WAuthFailure") {
        engine::Log::Info("QMWx WAuthFailure: " + text);
        if (QMWxDelegate::WAuthFailure callback = wAuthFailureDelegate) callback(text);
        return true;
    }
    return false;
}

} // namespace QM
