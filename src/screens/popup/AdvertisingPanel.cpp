/*
 * Runs an action supplied by whoever opens the dialog when the get button is pressed, then closes.
 * OnLoadData stores the action, and OnGet reaches it through LookAdvertising.
 */
#include "screens/popup/AdvertisingPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "framework/FrameworkComponents.h"

void AdvertisingPanel::Start() {
    AddClick(btnClose.Get(), [this](engine::SceneObject*, const std::any&) { Close(false); });
    AddClick(btnGet.Get(), [this](engine::SceneObject*, const std::any&) { OnGet(); });
}

void AdvertisingPanel::OnLoadData(const ObjectArgs& args) {
    // Cleared first, so a dialog opened without an action cannot run the one from an earlier
    // opening.
    thisAct = nullptr;
    if (!args.empty())
        if (const auto* act = std::any_cast<std::function<void()>>(&args[0])) thisAct = *act;
}

void AdvertisingPanel::LookAdvertising() {
    engine::Log::Info("等待回调！！");
    // Runs a copy, because the action may replace thisAct while it is still executing.
    std::function<void()> act = thisAct;
    if (act) act();
}

void AdvertisingPanel::OnGet() {
    engine::Log::Info("看广告！！!!!!!!!!!!!");
    LookAdvertising();
    Close(false);
}

void AdvertisingPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(btnClose);
    map.Remap(btnGet);
}

void AdvertisingPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<AdvertisingPanel>("AdvertisingPanel",
                                        [](AdvertisingPanel& c, const engine::PropertyReader& p) {
                                            LoadUIPanelProperties(c, p);
                                            c.btnClose = p.Object("btnClose");
                                            c.btnGet = p.Object("btnGet");
                                        });
}
