#pragma once
// The level-pass red envelope. For now only its offer, which the SDK facade calls: until the reward
// screens bring the envelope's server state and pop-up, every offer is refused with ServerNo and no view
// is made.
#include "sdk/rewards/QMRedLifeDelegate.h"
#include "sdk/ui/QMView.h"

#include <memory>
#include <optional>
#include <string>

namespace QM {

class QMPassRedView : public QMView<QMPassRedView> {
    ENGINE_COMPONENT(QMPassRedView)

  public:
    // Offers the envelope with an optional title; `lifeDelegate` (may be null) hears how it went.
    static void Triggered(std::shared_ptr<QMRedLifeDelegate> lifeDelegate,
                          const std::optional<std::string>& title = std::nullopt);
};

} // namespace QM
