#pragma once
// The SDK's full-screen loading overlay, shown while an advertisement is fetched: a turning spinner over
// an image that takes every tap. From three seconds (game time) after Show on, a tap closes the overlay
// and runs the cancel action. Drawn 1000 above the SDK canvas.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "sdk/ui/QMView.h"

#include <functional>

namespace engine {
class SceneObject;
}

namespace QM {

class QMLoadingView : public QMView<QMLoadingView> {
    ENGINE_COMPONENT(QMLoadingView)

  public:
    // Seconds of game time after Show from which a tap cancels.
    static constexpr float kCancelDelay = 3;
    // One clockwise turn of the spinner takes this long.
    static constexpr float kTurnSeconds = 0.5f;
    // Drawing order above the SDK canvas.
    static constexpr int kSortingAbove = 1000;

    QMLoadingView() = default;
    // A copy keeps the template's fields only: no action, not cancellable.
    QMLoadingView(const QMLoadingView& other);

    // Template field: the spinner image.
    engine::Ref<engine::SceneObject> loadingTrans;
    // Run by a cancelling tap; may be empty.
    std::function<void()> cancelAction;
    // A tap cancels.
    bool canCancel = false;

    // Opens the overlay (or re-arms the open one) with the action a cancelling tap runs, replacing an
    // earlier one, and starts a new three-second wait. Nothing without a live SDK canvas.
    static void Show(std::function<void()> cancelAction);
    // Closes the overlay without running its cancel action; nothing without an overlay.
    static void Hide();

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    // Starts the spinner and binds the tap handler on the whole overlay.
    void Start() override;

  private:
    engine::Routine AllowCancel();
    void OnTap();
};

} // namespace QM
