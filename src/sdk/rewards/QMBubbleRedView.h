#pragma once
// The bubble red envelope. For now what the SDK facade calls: the offer, refused with ServerNo until the
// reward screens bring the envelope's server state and view (so no view is made), and the moves and
// hiding of a view that exists.
#include "engine/core/Math.h"
#include "sdk/rewards/QMRedLifeDelegate.h"
#include "sdk/ui/QMView.h"

#include <memory>

namespace QM {

class QMBubbleRedView : public QMView<QMBubbleRedView> {
    ENGINE_COMPONENT(QMBubbleRedView)

  public:
    // Offers the envelope at a world position; `lifeDelegate` (may be null) hears how it went.
    static void Triggered(engine::Vec3 position, std::shared_ptr<QMRedLifeDelegate> lifeDelegate);

    // Moves the view to a world position in `duration` seconds.
    void Move(engine::Vec3 position, float duration);
    // Deactivates the view's object.
    void Hide();
};

} // namespace QM
