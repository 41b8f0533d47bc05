/*
 * Binds both buttons to one handler, which tracks the closing under kCloseKey and then closes the
 * dialog; what it shows comes from its template, as no feed is read here.
 */
#include "screens/popup/PopupCashShowPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "framework/FrameworkComponents.h"
#include "sdk/SDKMananger.h"

#include <string>

void PopupCashShowPanel::Start() {
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { OnButton(); });
    AddClick(btnGet.Get(), [this](engine::SceneObject*, const std::any&) { OnButton(); });
}

void PopupCashShowPanel::OnButton() {
    // The key is a string_view, so an owning string is built for the call.
    SDKMananger::instance().Track(std::string(kCloseKey));
    Close(false);
}

// A button reference added to the class needs a line here and one in Register, or a copied dialog
// keeps the template's object.
void PopupCashShowPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnClose);
    map.Remap(btnGet);
}

void PopupCashShowPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<PopupCashShowPanel>("PopupCashShowPanel",
                                          [](PopupCashShowPanel& c, const engine::PropertyReader& p) {
                                              LoadUIPanelProperties(c, p);
                                              c.btnClose = p.Object("btnClose");
                                              c.btnGet = p.Object("btnGet");
                                          });
}
