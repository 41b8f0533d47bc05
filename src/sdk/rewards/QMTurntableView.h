#pragma once
// The SDK lucky wheel. For now only its opening, which the SDK facade calls: until the reward screens
// bring the wheel, every opening fails with NetErr (as when the wheel's data cannot be fetched) and no
// view is made.
#include "sdk/rewards/QMTurntableDelegate.h"
#include "sdk/ui/QMView.h"

#include <memory>

namespace QM {

class QMTurntableView : public QMView<QMTurntableView> {
    ENGINE_COMPONENT(QMTurntableView)

  public:
    // Opens the wheel; `lifeDelegate` (may be null) hears how it went. The view, or null when none opened.
    static QMTurntableView* Show(std::shared_ptr<QMTurntableDelegate> lifeDelegate);
};

} // namespace QM
