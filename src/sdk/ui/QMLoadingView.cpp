/*
 * Runs one overlay that is reused while open. Show finds or creates it, stores the cancel action
 * and starts AllowCancel, which sets canCancel after the delay. Start binds taps to OnTap, which
 * acts only once that flag is set.
 */
#include "sdk/ui/QMLoadingView.h"

#include "engine/anim/Tween.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/ButtonClickHelper.h"
#include "sdk/ui/QMCanvas.h"

#include <utility>

namespace QM {

QMLoadingView::QMLoadingView(const QMLoadingView& other)
    : QMView<QMLoadingView>(other), loadingTrans(other.loadingTrans) {}

// The copy constructor leaves loadingTrans naming the template's spinner; the map points it at the
// copy's own.
void QMLoadingView::RemapReferences(const engine::CloneMap& map) { map.Remap(loadingTrans); }

void QMLoadingView::Show(std::function<void()> cancelAction) {
    QMLoadingView* view = Instance();
    if (!view) view = QMCanvas::AddView<QMLoadingView>(false);
    if (!view) return;
    if (auto* canvas = view->Owner().Get<engine::Canvas>()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = QMCanvas::SortingOrder() + kSortingAbove;
    }
    view->cancelAction = std::move(cancelAction);
    // Each Show starts a wait of its own; an earlier one still running may allow cancelling sooner.
    view->StartRoutine(view->AllowCancel());
}

void QMLoadingView::Hide() {
    if (QMLoadingView* view = Instance()) view->RemoveFromSuperView();
}

void QMLoadingView::Start() {
    // A turn of -360 degrees ends where it began, so each restart joins without a jump, and linear
    // easing keeps the speed even across the seam.
    if (engine::SceneObject* spinner = loadingTrans.Get())
        engine::tween::LocalRotate(spinner, {0, 0, -360}, kTurnSeconds, engine::RotateMode::FastBeyond360)
            ->SetLoops(-1, engine::LoopType::Restart)
            ->SetEase(engine::Ease::Linear);
    // The handler holds a Ref instead of `this`, so a tap that comes after the view is destroyed
    // finds null.
    engine::Ref<QMLoadingView> self(this);
    ButtonClickHelper::AddClickEvent(&Owner(), [self](engine::SceneObject*) {
        if (QMLoadingView* view = self.Get()) view->OnTap();
    });
}

engine::Routine QMLoadingView::AllowCancel() {
    co_await engine::WaitSeconds{kCancelDelay};
    canCancel = true;
}

void QMLoadingView::OnTap() {
    if (!canCancel) return;
    // The action moves to a local because RemoveFromSuperView destroys this view's object.
    // Clearing both members beforehand keeps a second tap from running it again.
    std::function<void()> action = std::move(cancelAction);
    cancelAction = nullptr;
    canCancel = false;
    RemoveFromSuperView();
    if (action) action();
}

} // namespace QM
