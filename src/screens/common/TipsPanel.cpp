/*
 * Shows one short message at a time, as a chain that OnLoadData restarts on every feed: the rise
 * tween's completion arms a timer, and the timer closes the panel.
 */
#include "screens/common/TipsPanel.h"

#include "game/Timer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Parlor {

TipsPanel::TipsPanel(const TipsPanel& other)
    : UIPanel(other), imagebg(other.imagebg), tipsText(other.tipsText) {}

void TipsPanel::OnLoadData(const ObjectArgs& args) {
    UIPanel::OnLoadData(args);
    std::string message;
    if (!args.empty()) {
        // The pointer form of any_cast gives null on another type instead of throwing.
        if (const auto* s = std::any_cast<std::string>(&args[0])) message = *s;
    }
    if (engine::Text* text = tipsText.Get()) text->SetText(message);
    // A new message owns the whole of its time: the previous rise and close go.
    rise_.Kill(false);
    // Once the rise has completed, the pending close lives in the timer, out of reach of Kill, and
    // would cut the new message short.
    Timer::instance().RemoveAction(TimerAction::Of(this, &TipsPanel::CloseTip));
    Owner().Transform().SetLocalPosition({0, kStartY, 0});
    UPmove(0, kEndY);
}

void TipsPanel::UPmove(float /*qi*/, float zhon) {
    // A weak reference, so a completion after the panel is gone arms no timer.
    engine::Ref<TipsPanel> self(this);
    rise_ = engine::tween::LocalMoveY(&Owner(), zhon, kRiseSeconds)->OnComplete([self] {
        if (TipsPanel* tip = self.Get())
            Timer::instance().RegisterAction(TimerAction::Of(tip, &TipsPanel::CloseTip), kStaySeconds, false);
    });
}

void TipsPanel::CloseTip() { Close(false); }

void TipsPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(imagebg);
    map.Remap(tipsText);
}

} // namespace Parlor
