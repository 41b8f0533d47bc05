/*
 * Puts the opener's ready-made text into one label and closes on one button; the label keeps its
 * text between feeds, since nothing else here writes it.
 */
#include "screens/popup/PopupShowPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkComponents.h"

#include <string>

void PopupShowPanel::Start() {
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { Close(false); });
}

void PopupShowPanel::OnLoadData(const ObjectArgs& args) {
    UIPanel::OnLoadData(args);
    // Needed before args[0] is read.
    if (args.empty()) return;
    // The element must hold exactly a std::string: a string literal or a number stored in the
    // std::any yields null and so clears the label.
    const auto* text = std::any_cast<std::string>(&args[0]);
    if (engine::Text* label = drawText.Get()) label->SetText(text ? *text : std::string());
}

// Without these lines a copied pop-up would write to the template's label.
void PopupShowPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(drawText);
    map.Remap(btnClose);
}

void PopupShowPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<PopupShowPanel>("PopupShowPanel",
                                      [](PopupShowPanel& c, const engine::PropertyReader& p) {
                                          LoadUIPanelProperties(c, p);
                                          c.drawText = p.Component<engine::Text>("drawText");
                                          c.btnClose = p.Object("btnClose");
                                      });
}
