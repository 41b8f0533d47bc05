#pragma once
// Callback shapes of the ad bridge's non-ad answers.
#include <functional>
#include <optional>
#include <string>

namespace Vel::Lumo {

struct CommonDelegate {
    // A result text, null when there is none (off the Java side, or before the answer).
    using DidResult = std::function<void(const std::optional<std::string>& result)>;
    using DidSuccess = std::function<void()>;
    using DidFail = std::function<void()>;
    using DidClick = std::function<void()>;
};

} // namespace Vel::Lumo
