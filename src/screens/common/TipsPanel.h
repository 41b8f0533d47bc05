#pragma once
// The game's short tip: a message that rises 50 units over 1 s, stays 3 s and closes itself (parked for
// the next tip). Opened by id 5 with the message as the only argument; opening it again while it shows
// re-feeds the same panel, and every feed starts its own rise and its own 3 s, dropping the previous
// message's pending close. No graphic of the tip catches taps: what lies below stays usable.
#include "framework/ui/UIPanel.h"

#include "engine/anim/Tween.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Parlor {

class TipsPanel : public UIPanel {
    ENGINE_COMPONENT(TipsPanel)

  public:
    static constexpr float kStartY = 200;
    static constexpr float kEndY = 250;
    static constexpr float kRiseSeconds = 1;
    static constexpr float kStaySeconds = 3;

    TipsPanel() = default;
    // A copy starts without a running rise.
    TipsPanel(const TipsPanel& other);

    // Template fields.
    engine::Ref<engine::Image> imagebg;
    engine::Ref<engine::Text> tipsText;

    // Element 0 as the text (empty when it is not a string), back to y 200 and a new rise.
    void OnLoadData(const ObjectArgs& args) override;
    // Rises to the local y `zhon` over 1 s, then closes 3 s later; `qi` is not used.
    void UPmove(float qi, float zhon);

    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // The timer's close action: parks the tip.
    void CloseTip();

    engine::TweenHandle rise_;
};

} // namespace Parlor
