/*
 * Joins the SDK's view tree to the engine: the back key goes to the newest listed view, other
 * views read the drawing order here, and waking publishes the layout height. The static calls go
 * through Instance(), so they give false, null or 0 until Wake has registered a canvas.
 */
#include "sdk/ui/QMCanvas.h"

#include "engine/ui/Canvas.h"
#include "sdk/core/QMGlobalData.h"

namespace QM {

bool QMCanvas::OnEscapeClicked() {
    QMCanvas* canvas = Instance();
    if (!canvas) return false;
    // A subview destroyed some other way no longer counts.
    std::erase_if(canvas->subViews, [](const engine::Ref<IQMView>& v) { return !v; });
    if (canvas->subViews.empty()) return false;
    // Only the last view is asked; if it refuses, the views beneath it are not tried.
    return canvas->subViews.back()->Dismiss();
}

engine::Canvas* QMCanvas::EngineCanvas() {
    QMCanvas* canvas = Instance();
    return canvas ? canvas->Owner().Get<engine::Canvas>() : nullptr;
}

int QMCanvas::SortingOrder() {
    engine::Canvas* canvas = EngineCanvas();
    return canvas ? canvas->sortingOrder : 0;
}

void QMCanvas::Wake() {
    QMView<QMCanvas>::Wake();
    Owner().SetSurvivesSceneLoad(true);
    engine::Canvas* canvas = Owner().Get<engine::Canvas>();
    QMGlobalData::GameHeight = canvas ? canvas->referenceResolution.y : kReferenceHeight;
}

} // namespace QM
