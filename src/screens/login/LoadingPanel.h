#pragma once
// The first screen of every run: fills its bar for five seconds, waits for the SDK's user record (a tip
// and a new login every five seconds while there is none), starts the money system and hands over to
// the WeChat sign-in panel or the main screen, then destroys itself.
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
}

class LoadingPanel : public UIPanel {
    ENGINE_COMPONENT(LoadingPanel)

  public:
    // The bar's duration, its full width and height, and the wait between two login retries.
    static constexpr float kBarSeconds = 5;
    static constexpr float kBarWidth = 466;
    static constexpr float kBarHeight = 33;
    static constexpr float kRetrySeconds = 5;
    static constexpr const char* kRetryTip = "网络连接失败";

    LoadingPanel() = default;
    LoadingPanel(const LoadingPanel& other) : UIPanel(other), ImageSlider(other.ImageSlider) {}

    // Template field: the progress bar.
    engine::Ref<engine::Image> ImageSlider;

    // Runs the base hook, then starts the routine.
    void OnLoad() override;

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Start() override;

  private:
    engine::Routine Loading();
    // Money system, choice of the next screen, avatar request, opening it; then the panel's destruction.
    void Route();
};
