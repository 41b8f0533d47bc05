#pragma once
// Client of the strategy server (A/B switches and fine-grained configuration). One instance, a component
// of the SDK's persistent network object; `Instance` is set when the component is created.
//
// For now it carries only the entry the game's start routine calls; the requests themselves come with the
// SDK's network object, and until then startAB answers nothing (the caller's switches keep their defaults).
#include "engine/Component.h"
#include "engine/Object.h"
#include "sdk/net/StrategyItem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace QM {

class StrategyNet : public engine::Component {
    ENGINE_COMPONENT(StrategyNet)

  public:
    // Called only when the strategy server answered with data.
    using FetchStrategyComplete = std::function<void(bool success, const std::vector<StrategyItem>& items)>;

    static engine::Ref<StrategyNet> Instance;

    void startAB(const std::string& businessCode, const std::optional<std::string>& bizData,
                 FetchStrategyComplete fetchStrategyComplete);

  protected:
    void Wake() override;
};

} // namespace QM
