#include "sdk/net/StrategyNet.h"

#include "engine/platform/Log.h"

namespace QM {

engine::Ref<StrategyNet> StrategyNet::Instance;

void StrategyNet::Wake() { Instance.Reset(this); }

void StrategyNet::startAB(const std::string& businessCode, const std::optional<std::string>&,
                          FetchStrategyComplete) {
    engine::Log::Info("StrategyNet startAB: " + businessCode + " (no strategy requests yet)");
}

void StrategyNet::FetchStrategy(const std::string& businessCode, const std::optional<std::string>&,
                                FetchStrategyComplete) {
    engine::Log::Info("StrategyNet FetchStrategy: " + businessCode + " (no strategy requests yet)");
}

} // namespace QM
