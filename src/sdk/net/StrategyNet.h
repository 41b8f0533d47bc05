#pragma once
// Client of the strategy server (A/B switches and fine-grained configuration). One instance, a component
// of the SDK's persistent network object; `Instance` is set when the component is created.
//
// For now it carries the entries the game's start routine and the network bootstrap call, its delegate
// and its report hook; the requests themselves come with the strategy client, and until then startAB and
// FetchStrategy answer nothing (the callers' switches keep their defaults).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/core/DeviceInfo.h"
#include "sdk/net/QualityReportDelegate.h"
#include "sdk/net/strategy/StrategyItem.h"

#include <memory>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QM {

class StrategyNet : public engine::Component {
    ENGINE_COMPONENT(StrategyNet)

  public:
    // Where the device facts and the SDK versions of every request come from.
    class StrategyNetDelegate {
      public:
        virtual ~StrategyNetDelegate() = default;
        virtual std::string GetSDKVersion() = 0;
        virtual std::string GetSDKVersionCode() = 0;
        virtual DeviceInfo GetDeviceInfo() = 0;
    };

    // Called only when the strategy server answered with data.
    using FetchStrategyComplete = std::function<void(bool success, const std::vector<StrategyItem>& items)>;

    static engine::Ref<StrategyNet> Instance;

    std::shared_ptr<StrategyNetDelegate> strategyDelegate;
    std::shared_ptr<QualityReportDelegate> reportDelegate;

    void startAB(const std::string& businessCode, const std::optional<std::string>& bizData,
                 FetchStrategyComplete fetchStrategyComplete);
    void FetchStrategy(const std::string& businessCode, const std::optional<std::string>& bizData,
                       FetchStrategyComplete fetchStrategyComplete);

  protected:
    void Wake() override;
};

} // namespace QM
