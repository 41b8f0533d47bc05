#pragma once
// Callback shapes of the WeChat authorisation: the code, or the failure text ("ERR_USER_CANCEL",
// "ERR_AUTH_DENIED" for a user who cancelled or refused).
#include <functional>
#include <string>

namespace QM {

struct QMWxDelegate {
    using WAuthSuccess = std::function<void(const std::string& code)>;
    using WAuthFailure = std::function<void(const std::string& message)>;
};

} // namespace QM
