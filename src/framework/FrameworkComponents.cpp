#include "framework/FrameworkComponents.h"

#include "framework/BaseViewUI.h"
#include "framework/EventTriggerListener.h"
#include "framework/ImageLoader.h"
#include "framework/UICanvas.h"
#include "framework/UIEvent.h"
#include "framework/UIPanel.h"
#include "framework/UIType.h"
#include "framework/UIWidget.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"

void LoadBaseViewUIProperties(BaseViewUI& c, const engine::PropertyReader& p) {
    c.NeedUpdate = p.Bool("NeedUpdate", c.NeedUpdate);
}

void LoadUIPanelProperties(UIPanel& c, const engine::PropertyReader& p) {
    LoadBaseViewUIProperties(c, p);
    c.layerIndex = p.Int("layerIndex", c.layerIndex);
    c.UiType = p.Enum("UiType", c.UiType,
                      {{"Fixed", UIType::Fixed}, {"Single", UIType::Single}, {"Normal", UIType::Normal}});
}

void LoadUIEventProperties(UIEvent& c, const engine::PropertyReader& p) {
    // The engine's own Button settings (interactable, target graphic, ...) first.
    const engine::ComponentRegistry* registry = p.GetContext().registry;
    if (!registry) registry = &engine::ComponentRegistry::Global();
    registry->Load("engine::Button", c, p);
    c.IsAutoScale = p.Bool("IsAutoScale", c.IsAutoScale);
}

void RegisterFrameworkComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();

    // Views, panels and buttons.
    registry.Register<BaseViewUI>("BaseViewUI", LoadBaseViewUIProperties);
    registry.Register<UIPanel>("UIPanel", LoadUIPanelProperties);
    registry.Register<UIWidget>("UIWidget", LoadBaseViewUIProperties);
    registry.Register<UIEvent>("UIEvent", LoadUIEventProperties);
    registry.Register<EventTriggerListener>("EventTriggerListener");

    // Panel manager.
    UICanvas::Register(registry);

    // ---- Further framework components: one registration line each, below this mark. ----
    registry.Register<ImageLoader>("ImageLoader");
}
