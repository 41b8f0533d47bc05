#pragma once
// Shared texts of the SDK.
namespace QM {

struct QMStringConst {
    // Shown when a server call failed.
    static constexpr const char* NetRetry = "网络开小差，请稍后重试～";
};

} // namespace QM
