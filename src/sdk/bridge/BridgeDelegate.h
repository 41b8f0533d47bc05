#pragma once
// Callback shape of the bridge's advertising-id answer.
#include <functional>
#include <string>

namespace QM {

struct BridgeDelegate {
    using OnGaId = std::function<void(const std::string& gaId)>;
};

} // namespace QM
