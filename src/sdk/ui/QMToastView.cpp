/*
 * Shows messages through one shared panel. Show finds or creates the view and hands over to Pop,
 * which sets the text and, unless a pop-up is running, sets up the tweens for fading and rising
 * in, then out after a delay. The last tween clears `running`, which lets the next pop-up animate.
 */
#include "sdk/ui/QMToastView.h"

#include "engine/anim/Tween.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "sdk/ui/QMCanvas.h"

namespace QM {

QMToastView::QMToastView(const QMToastView& other)
    : QMView<QMToastView>(other), toast(other.toast), contentText(other.contentText),
      canvasGroup(other.canvasGroup) {}

void QMToastView::RemapReferences(const engine::CloneMap& map) {
    map.Remap(toast);
    map.Remap(contentText);
    map.Remap(canvasGroup);
}

void QMToastView::Show(const std::string& str, bool flip, float duration) {
    QMToastView* view = Instance();
    if (!view) {
        view = QMCanvas::AddView<QMToastView>(false);
        if (!view) return;
        if (auto* canvas = view->Owner().Get<engine::Canvas>()) {
            canvas->overrideSorting = true;
            canvas->sortingOrder = QMCanvas::SortingOrder() + kSortingAbove;
        }
    }
    view->Pop(str, flip, duration);
}

void QMToastView::Pop(const std::string& str, bool flip, float duration) {
    engine::SceneObject* panel = toast.Get();
    // Measured once, before a tween has moved the panel; a later reading would catch the raised
    // height where the last pop-up ended.
    if (panel && yPos == kUnmeasured) yPos = panel->Transform().LocalPosition().y;
    if (engine::Text* text = contentText.Get()) text->SetText(str);
    // A pop-up on screen keeps its own timing and shows the new text.
    if (running || !panel) return;
    running = true;
    // With yPos 200 and `flip`, base is -200: the panel starts at -230, settles at -200 and leaves
    // at -170.
    const float base = flip ? -yPos : yPos;

    engine::CanvasGroup* group = canvasGroup.Get();
    if (group) group->alpha = 0;
    engine::Vec3 at = panel->Transform().LocalPosition();
    at.y = base - kRise;
    panel->Transform().SetLocalPosition(at);

    if (group) engine::tween::Fade(group, 1, kFadeSeconds);
    engine::tween::LocalMoveY(panel, base, kFadeSeconds);
    // The delay counts from now, not from the end of the fade-in: with a duration of 2 the
    // fade-out runs from 2 to 2.3 seconds, leaving the text fully opaque for about 1.7.
    if (group) engine::tween::Fade(group, 0, kFadeSeconds)->SetDelay(duration);
    engine::Ref<QMToastView> self(this);
    engine::tween::LocalMoveY(panel, base + kRise, kFadeSeconds)->SetDelay(duration)->OnComplete([self] {
        if (QMToastView* view = self.Get()) view->running = false;
    });
}

} // namespace QM
