#pragma once
// The SDK's toast: a short text that fades in over everything, stays for a while and fades out. Created
// on the SDK canvas by the first Show, drawn 100 above it, and never closed: between pop-ups it waits
// transparent under the canvas. Not listed among the canvas's subviews, so the back key never closes it.
#include "engine/core/Object.h"
#include "sdk/ui/QMView.h"

#include <string>

namespace engine {
class CanvasGroup;
class SceneObject;
class Text;
} // namespace engine

namespace QM {

class QMToastView : public QMView<QMToastView> {
    ENGINE_COMPONENT(QMToastView)

  public:
    // yPos before the panel's resting height was measured.
    static constexpr float kUnmeasured = -100000;
    // How far the panel rises while fading in and again while fading out, and how long each fade takes.
    static constexpr float kRise = 30;
    static constexpr float kFadeSeconds = 0.3f;
    // Drawing order above the SDK canvas.
    static constexpr int kSortingAbove = 100;

    QMToastView() = default;
    // A copy starts unmeasured and idle.
    QMToastView(const QMToastView& other);

    // Template fields: the panel that moves, its text, and the group whose alpha fades it.
    engine::Ref<engine::SceneObject> toast;
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    // The panel's resting local y, measured on the first pop-up.
    float yPos = kUnmeasured;
    // A pop-up is on screen.
    bool running = false;

    // Shows `str` for `duration` seconds; `flip` mirrors the resting height to the other half of the
    // screen. While a pop-up is on screen only its text changes. Nothing without a live SDK canvas.
    static void Show(const std::string& str, bool flip, float duration);

    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void Pop(const std::string& str, bool flip, float duration);
};

} // namespace QM
