/*
 * Connects the type names used in templates with the C++ components and with the functions that
 * fill them from template properties. A loader for a derived type runs its base loader first and
 * then reads its own fields. Simple values are read with the component's current value as the
 * fallback, while references are guarded by Has because their reads take no fallback. The three
 * view loaders are visible outside so other screens can build on them; the rest are used only by
 * the registration at the end.
 */
#include "framework/FrameworkComponents.h"

#include "framework/guide/CircleGuidance.h"
#include "framework/guide/GuidanceEventPenetrate.h"
#include "framework/guide/GuideEventTriggerListener.h"
#include "framework/guide/GuideManagers.h"
#include "framework/guide/RectGuidance.h"
#include "framework/images/ImageLoader.h"
#include "framework/ui/BaseViewUI.h"
#include "framework/ui/EventTriggerListener.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIEvent.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIType.h"
#include "framework/ui/UIWidget.h"
#include "framework/widgets/BaseImage.h"
#include "framework/widgets/CircleImage.h"
#include "framework/widgets/SelectItem.h"
#include "framework/widgets/SelectList.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Image.h"

void LoadBaseViewUIProperties(BaseViewUI& c, const engine::PropertyReader& p) {
    c.NeedUpdate = p.Bool("NeedUpdate", c.NeedUpdate);
}

void LoadUIPanelProperties(UIPanel& c, const engine::PropertyReader& p) {
    LoadBaseViewUIProperties(c, p);
    c.layerIndex = p.Int("layerIndex", c.layerIndex);
    // Names are translated by this table, so a new UIType value needs an entry here before a
    // template can use its name.
    c.UiType = p.Enum("UiType", c.UiType,
                      {{"Fixed", UIType::Fixed}, {"Single", UIType::Single}, {"Normal", UIType::Normal}});
}

void LoadUIEventProperties(UIEvent& c, const engine::PropertyReader& p) {
    // The engine's own Button settings (interactable, target graphic, ...) first.
    const engine::ComponentRegistry* registry = p.GetContext().registry;
    // A registry carried by the reader's context takes precedence; the global one serves only when
    // the context has none.
    if (!registry) registry = &engine::ComponentRegistry::Global();
    // The Button loader is reached through its registered name and works on this same component,
    // so its settings need not be repeated here, but the name must stay registered.
    registry->Load("engine::Button", c, p);
    c.IsAutoScale = p.Bool("IsAutoScale", c.IsAutoScale);
}

namespace {

// List and image widgets.

void LoadBaseImageProperties(BaseImage& c, const engine::PropertyReader& p) {
    c.color = p.Color("color", c.color);
    c.raycastTarget = p.Bool("raycastTarget", c.raycastTarget);
    // Both sprites go through setters, unlike the plain fields above, with the current sprite as
    // the fallback.
    c.SetSprite(p.Sprite("sprite", c.sprite()));
    c.SetOverrideSprite(p.Sprite("overrideSprite", c.overrideSprite()));
}

void LoadCircleImageProperties(CircleImage& c, const engine::PropertyReader& p) {
    LoadBaseImageProperties(c, p);
    c.fillPercent = p.Float("fillPercent", c.fillPercent);
    c.fill = p.Bool("fill", c.fill);
    c.thickness = p.Float("thickness", c.thickness);
    // The property is looked up under exactly this spelling; changing the string alone would leave
    // values stored under it unread.
    c.segements = p.Int("segements", c.segements);
}

void LoadSelectItemProperties(SelectItem& c, const engine::PropertyReader& p) {
    const engine::ComponentRegistry* registry = p.GetContext().registry;
    if (!registry) registry = &engine::ComponentRegistry::Global();
    registry->Load("engine::Selectable", c, p);
    // Has keeps an image reference that is already set when the template does not mention one; an
    // unconditional Reset would overwrite it.
    if (p.Has("image")) c.image.Reset(p.Component<engine::Image>("image"));
    c.onSelectSprite = p.Sprite("onSelectSprite", c.onSelectSprite);
    c.onDeselectSprite = p.Sprite("onDeselectSprite", c.onDeselectSprite);
}

void LoadSelectListProperties(SelectList& c, const engine::PropertyReader& p) {
    if (p.Has("withdrawItem")) c.withdrawItem.Reset(p.Object("withdrawItem"));
}

// Tutorial highlight masks.

void LoadGuidanceMaskProperties(YW::Guide::GuidanceMask& c, const engine::PropertyReader& p) {
    // Serves both RectGuidance and CircleGuidance, since the one property read belongs to their
    // common base.
    c.shrinkTime = p.Float("shrinkTime", c.shrinkTime);
}

void LoadGuidanceEventPenetrateProperties(YW::Guide::GuidanceEventPenetrate& c,
                                          const engine::PropertyReader& p) {
    if (p.Has("targetImage")) c.SetTargetImage(p.Component<engine::Image>("targetImage"));
}

void LoadGuideManagersProperties(YW::Guide::GuideManagers& c, const engine::PropertyReader& p) {
    // A missing key leaves the list alone, while a present key replaces it: with 2 entries held
    // and 3 objects in the template the result is 3 entries, not 5. A present but empty list
    // therefore clears it.
    if (!p.Has("guideList")) return;
    c.guideList.clear();
    for (engine::SceneObject* go : p.ObjectList("guideList"))
        c.guideList.push_back({engine::Ref<engine::SceneObject>(go)});
}

} // namespace

void RegisterFrameworkComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();

    // Views, panels and buttons.
    registry.Register<BaseViewUI>("BaseViewUI", LoadBaseViewUIProperties);
    registry.Register<UIPanel>("UIPanel", LoadUIPanelProperties);
    // UIWidget uses the base view loader directly, so NeedUpdate is the one setting read for it.
    registry.Register<UIWidget>("UIWidget", LoadBaseViewUIProperties);
    registry.Register<UIEvent>("UIEvent", LoadUIEventProperties);
    // Registered without a loader: this code reads no properties for it.
    registry.Register<EventTriggerListener>("EventTriggerListener");

    // Panel manager.
    UICanvas::Register(registry);

    // ---- Further framework components: one registration line each, below this mark. ----

    // List and image widgets.
    registry.Register<BaseImage>("BaseImage", LoadBaseImageProperties);
    registry.Register<CircleImage>("CircleImage", LoadCircleImageProperties);
    registry.Register<SelectItem>("SelectItem", LoadSelectItemProperties);
    registry.Register<SelectList>("SelectList", LoadSelectListProperties);
    // Tutorial highlight masks.
    registry.Register<YW::Guide::RectGuidance>("YW::Guide::RectGuidance", LoadGuidanceMaskProperties);
    registry.Register<YW::Guide::CircleGuidance>("YW::Guide::CircleGuidance", LoadGuidanceMaskProperties);
    registry.Register<YW::Guide::GuidanceEventPenetrate>("YW::Guide::GuidanceEventPenetrate",
                                                         LoadGuidanceEventPenetrateProperties);
    // The namespace in the key keeps this type apart from the global EventTriggerListener
    // registered above.
    registry.Register<YW::Guide::EventTriggerListener>("YW::Guide::EventTriggerListener");
    registry.Register<YW::Guide::GuideManagers>("YW::Guide::GuideManagers", LoadGuideManagersProperties);
    // The framework's web picture cache.
    registry.Register<ImageLoader>("ImageLoader");
}
