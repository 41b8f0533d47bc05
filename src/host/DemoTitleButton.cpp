/*
 * Listens to the owner's button while enabled, and on a click rebuilds the title text from the
 * clickedText template.
 */
#include "host/DemoTitleButton.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"

namespace host {

void DemoTitleButton::RemapReferences(const engine::CloneMap& map) { map.Remap(title); }

void DemoTitleButton::OnEnable() {
    button_ = Owner().Get<engine::Button>();
    if (button_) listener_ = button_->onClick.AddListener(this, [this] { OnClick(); });
}

void DemoTitleButton::OnDisable() {
    if (button_) button_->onClick.RemoveListener(listener_);
    button_ = nullptr;
    listener_ = 0;
}

void DemoTitleButton::OnClick() {
    ++clicks_;
    if (!title) return;
    std::string text = clickedText;
    const std::string marker = "{count}";
    const std::string count = std::to_string(clicks_);
    // The search resumes behind the inserted digits, so they are not scanned again: on click 12,
    // "{count} of {count}" becomes "12 of 12".
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + count.size()))
        text.replace(at, marker.size(), count);
    title->text = text;
}

} // namespace host
