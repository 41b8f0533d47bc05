/*
 * Tells the component registry how to build the SDK's components from templates. An entry pairs
 * the type name a template writes with a C++ type, and many entries add a loader that copies
 * properties from the reader into public fields. Plain values are read with the field's current
 * value as fallback, while references to objects, components and sprites are assigned only when
 * the property is present. The loaders only fill fields; they start nothing.
 */
#include "sdk/SdkComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/QMSDK.h"
#include "sdk/ui/NewBehaviourScript.h"
#include "sdk/ui/QMCanvas.h"
#include "sdk/ui/QMLoadingView.h"
#include "sdk/ui/QMToastView.h"
#include "sdk/ui/WebImageManager.h"
#include "sdk/ui/list/UListView.h"
#include "sdk/ui/widgets/BounceTween.h"
#include "sdk/ui/widgets/ButtonScale.h"
#include "sdk/ui/widgets/CircleGuidance.h"
#include "sdk/ui/widgets/CountdownCloseBtn.h"
#include "sdk/ui/widgets/FadeTween.h"
#include "sdk/ui/widgets/FlashImage.h"
#include "sdk/ui/widgets/GuidanceEventPenetrate.h"
#include "sdk/ui/widgets/PointerClickListener.h"
#include "sdk/ui/widgets/QMRedButton.h"
#include "sdk/ui/widgets/SafeAreaPanel.h"

namespace {

// T is deduced from the QMView base of the view passed in, so one helper serves the different view
// types although QMView<T> is a separate class for each T. A view that sets its own
// canRemoveByEscape keeps that value when the template leaves the property out.
template <class T> void LoadViewProperties(QM::QMView<T>& c, const engine::PropertyReader& p) {
    c.canRemoveByEscape = p.Bool("canRemoveByEscape", c.canRemoveByEscape);
}

} // namespace

void RegisterSdkComponents() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<QM::QMSDK>("QM::QMSDK", [](QM::QMSDK& c, const engine::PropertyReader& p) {
        // The field's initial value is the default, so defaults live in the component's class and
        // are not repeated here.
        c.autoLogin = p.Bool("autoLogin", c.autoLogin);
    });

    // Views.
    registry.Register<QM::QMCanvas>(
        "QM::QMCanvas", [](QM::QMCanvas& c, const engine::PropertyReader& p) { LoadViewProperties(c, p); });
    registry.Register<QM::QMToastView>(
        "QM::QMToastView", [](QM::QMToastView& c, const engine::PropertyReader& p) {
            // A new view loader has to make this call too, or its canRemoveByEscape would stay at
            // the class value whatever the template says.
            LoadViewProperties(c, p);
            // Has is asked first so that a missing property leaves the field as the component set
            // it, instead of overwriting it with the result of a lookup that found nothing.
            if (p.Has("toast")) c.toast = p.Object("toast");
            if (p.Has("contentText")) c.contentText = p.Component<engine::Text>("contentText");
            if (p.Has("canvasGroup")) c.canvasGroup = p.Component<engine::CanvasGroup>("canvasGroup");
        });
    registry.Register<QM::QMLoadingView>("QM::QMLoadingView",
                                         [](QM::QMLoadingView& c, const engine::PropertyReader& p) {
                                             LoadViewProperties(c, p);
                                             if (p.Has("loadingTrans"))
                                                 c.loadingTrans = p.Object("loadingTrans");
                                         });
    // Registered by name alone: no property is read for this type here.
    registry.Register<QM::WebImageManager>("QM::WebImageManager");
    registry.Register<NewBehaviourScript>("NewBehaviourScript");

    // Widgets.
    registry.Register<QM::CountdownCloseBtn>("QM::CountdownCloseBtn",
                                             [](QM::CountdownCloseBtn& c, const engine::PropertyReader& p) {
                                                 if (p.Has("contentText"))
                                                     c.contentText = p.Component<engine::Text>("contentText");
                                             });
    registry.Register<QM::FlashImage>("QM::FlashImage",
                                      [](QM::FlashImage& c, const engine::PropertyReader& p) {
                                          if (p.Has("sprites")) c.sprites = p.SpriteList("sprites");
                                      });
    registry.Register<QM::ButtonScale>("QM::ButtonScale",
                                       [](QM::ButtonScale& c, const engine::PropertyReader& p) {
                                           // The three settings are independent: a template that
                                           // gives only duration leaves pressScale and normalScale
                                           // at their class values.
                                           c.pressScale = p.Vec3("pressScale", c.pressScale);
                                           c.normalScale = p.Vec3("normalScale", c.normalScale);
                                           c.duration = p.Float("duration", c.duration);
                                       });
    registry.Register<QM::BounceTween>("QM::BounceTween");
    registry.Register<QM::FadeTween>("QM::FadeTween");
    registry.Register<QM::QMRedButton>("QM::QMRedButton",
                                       [](QM::QMRedButton& c, const engine::PropertyReader& p) {
                                           if (p.Has("balanceText"))
                                               c.balanceText = p.Component<engine::Text>("balanceText");
                                       });
    registry.Register<QM::CircleGuidance>(
        "QM::CircleGuidance", [](QM::CircleGuidance& c, const engine::PropertyReader& p) {
            if (p.Has("target")) c.target = p.Component<engine::Image>("target");
            c.center = p.Vec4("center", c.center);
            c.shrinkTime = p.Float("shrinkTime", c.shrinkTime);
            // The component type asked for is registered further down. That order does no harm,
            // because this lambda runs when a template is loaded, after the registration is
            // complete.
            if (p.Has("eventPenetrate"))
                c.eventPenetrate = p.Component<QM::GuidanceEventPenetrate>("eventPenetrate");
        });
    registry.Register<QM::GuidanceEventPenetrate>(
        "QM::GuidanceEventPenetrate", [](QM::GuidanceEventPenetrate& c, const engine::PropertyReader& p) {
            if (p.Has("targetImage")) c.targetImage = p.Component<engine::Image>("targetImage");
        });
    registry.Register<QM::SafeAreaPanel>("QM::SafeAreaPanel",
                                         [](QM::SafeAreaPanel& c, const engine::PropertyReader& p) {
                                             // A template may name either target, both or none.
                                             if (p.Has("AdNativeTarget_Y"))
                                                 c.AdNativeTarget_Y = p.Object("AdNativeTarget_Y");
                                             if (p.Has("AdNativeTarget_N"))
                                                 c.AdNativeTarget_N = p.Object("AdNativeTarget_N");
                                         });
    registry.Register<QM::PointerClickListener>("QM::PointerClickListener");

    // Recycling list.
    registry.Register<QM::UListView>("QM::UListView", [](QM::UListView& c, const engine::PropertyReader& p) {
        // The pairs map the names a template may write to enum values: "Horizontal" gives
        // QM::Layout::Horizontal, and without the property the class's layout stays. A new
        // enumerator needs its pair here before templates can name it.
        c.layout = p.Enum("layout", c.layout,
                          {{"Vertical", QM::Layout::Vertical}, {"Horizontal", QM::Layout::Horizontal}});
        c.spacing = p.Vec2("spacing", c.spacing);
        c.needMask = p.Bool("needMask", c.needMask);
        if (p.Has("itemPrefab")) c.itemPrefab = p.Object("itemPrefab");
        c.alignment = p.Enum("alignment", c.alignment,
                             {{"Left", QM::Alignment::Left},
                              {"Mid", QM::Alignment::Mid},
                              {"Right", QM::Alignment::Right},
                              {"Top", QM::Alignment::Top},
                              {"Bottom", QM::Alignment::Bottom}});
    });
}
