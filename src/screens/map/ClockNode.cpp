/*
 * Draws the state of one check-in node and passes its tap on to the check-in panel. SetData and
 * SetRecord both end in Show, which sets label, marker, gift and button together, so the parts
 * agree with each other. The button's interactable flag is the stored state: Show writes it and
 * Tappable reads it back.
 */
#include "screens/map/ClockNode.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"
#include "framework/ResManager.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "sdk/SDKMananger.h"

#include <string>

namespace {

constexpr int kOpenGift = 2;

} // namespace

void ClockNode::Wake() {
    if (engine::Button* button = thisButton.Get()) {
        // Turned off until Show opens the node, so that a tap before the first state does nothing.
        button->interactable = false;
        button->onClick.AddListener(this, [this] { onClick(); });
    }
    if (engine::Image* marker = pitchImage.Get()) marker->Owner().SetActive(false);
}

// The two setters differ only in the closed look: gift 3 here, gift 1 in SetRecord. Whichever is
// called last decides the state.
void ClockNode::SetData(bool b) { Show(b, kNotReachedText, 3); }

void ClockNode::SetRecord(bool b) { Show(b, kDoneText, 1); }

void ClockNode::Show(bool open, std::string_view closedText, int closedGift) {
    if (engine::Text* label = text.Get()) {
        label->SetText(std::string(open ? kOpenText : closedText));
        label->SetColor(open ? kOpenColor : kPlainColor);
    }
    if (engine::Image* marker = pitchImage.Get()) marker->Owner().SetActive(open);
    // For example, an open node loads "Texture/libao_2".
    if (engine::Image* gift = conditionImage.Get())
        gift->sprite = ResManager::Instance().LoadSprite(std::string(kGiftPrefix) +
                                                         std::to_string(open ? kOpenGift : closedGift));
    if (engine::Button* button = thisButton.Get()) button->interactable = open;
}

bool ClockNode::Tappable() const {
    const engine::Button* button = thisButton.Get();
    return button && button->interactable;
}

void ClockNode::onClick() {
    // onClick is public, so the state is tested here as well.
    if (!Tappable()) return;
    SDKMananger::instance().Track(std::string(kTapKey));
    UIManager::Instance().OpenUI(EnumUI::SignInPanel, ObjectArgs{});
}

// After cloning, the references must point to the parts of the copy and not to those of the
// source.
void ClockNode::RemapReferences(const engine::CloneMap& map) {
    map.Remap(thisButton);
    map.Remap(text);
    map.Remap(conditionImage);
    map.Remap(pitchImage);
}

void ClockNode::Register(engine::ComponentRegistry& registry) {
    registry.Register<ClockNode>("ClockNode", [](ClockNode& c, const engine::PropertyReader& p) {
        c.thisButton = p.Component<engine::Button>("thisButton");
        c.text = p.Component<engine::Text>("text");
        c.conditionImage = p.Component<engine::Image>("conditionImage");
        c.pitchImage = p.Component<engine::Image>("pitchImage");
    });
}
