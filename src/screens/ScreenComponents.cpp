/*
 * Fills the engine's global component registry with the screen components in one pass. Three
 * panels are registered here with a type name and a loader, which takes a new component and a
 * PropertyReader and copies the stored properties into the component's fields. The other classes
 * are handed the same registry through their static Register functions and make their own entries.
 * A component that is to be created by name needs this function to have run first.
 */
#include "screens/ScreenComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Toggle.h"
#include "framework/FrameworkComponents.h"
#include "screens/common/TipsPanel.h"
#include "screens/fx/DrawImage.h"
#include "screens/fx/FocusMgr.h"
#include "screens/fx/starFxController.h"
#include "screens/fx/vfxController.h"
#include "screens/login/LoadingPanel.h"
#include "screens/login/WeChatLogInPanel.h"
#include "screens/main/Fx_DaKaStarFly.h"
#include "screens/main/MainPanel.h"
#include "screens/main/SafeAreaPanel.h"
#include "screens/map/ClockNode.h"
#include "screens/map/MapPanel.h"
#include "screens/map/Scenicltem.h"
#include "screens/popup/AdvertisingPanel.h"
#include "screens/popup/PopupADCommonPanel.h"
#include "screens/popup/PopupCashShowPanel.h"
#include "screens/popup/PopupPanel.h"
#include "screens/popup/PopupShowPanel.h"
#include "screens/spot/SignInPanel.h"
#include "screens/spot/StrategyPanel.h"

void RegisterScreenComponents() {
    // Bound by reference so that the entries land in the shared registry and not in a local copy.
    auto& registry = engine::ComponentRegistry::Global();
    // Each panel registers here, in the order the panels were added.
    registry.Register<WeChatLogInPanel>("WeChatLogInPanel",
                                        [](WeChatLogInPanel& c, const engine::PropertyReader& p) {
                                            // The properties common to UI panels are read by this
                                            // shared helper; the lines after it add only what this
                                            // panel has itself.
                                            LoadUIPanelProperties(c, p);
                                            c.btnWeChatLogIn = p.Object("btnWeChatLogIn");
                                            // Component<T> fetches a typed component, whereas
                                            // Object fetches the scene object itself. The quoted
                                            // key is plain text to the compiler, so renaming the
                                            // field does not rename the key.
                                            c.toggle = p.Component<engine::Toggle>("toggle");
                                            c.btnUserAgreement = p.Object("btnUserAgreement");
                                            c.btnPrivacyPolicy = p.Object("btnPrivacyPolicy");
                                        });
    Parlor::PopupPanel::Register(registry);
    PopupShowPanel::Register(registry);
    PopupCashShowPanel::Register(registry);
    // The registered name includes the namespace, unlike the bare "LoadingPanel" below, whose
    // class is global. Moving a class to another namespace does not change this string.
    registry.Register<Parlor::TipsPanel>("Parlor::TipsPanel",
                                         [](Parlor::TipsPanel& c, const engine::PropertyReader& p) {
                                             LoadUIPanelProperties(c, p);
                                             c.imagebg = p.Component<engine::Image>("imagebg");
                                             c.tipsText = p.Component<engine::Text>("tipsText");
                                         });
    registry.Register<LoadingPanel>("LoadingPanel", [](LoadingPanel& c, const engine::PropertyReader& p) {
        LoadUIPanelProperties(c, p);
        c.ImageSlider = p.Component<engine::Image>("ImageSlider");
    });
    // Attention halos and effects; ad-offer dialogs.
    FocusMgr::Register(registry);
    DrawImage::Register(registry);
    starFxController::Register(registry);
    vfxController::Register(registry);
    Parlor::PopupADCommonPanel::Register(registry);
    AdvertisingPanel::Register(registry);
    // The check-in panel and the quiz.
    Parlor::SignInPanel::Register(registry);
    Parlor::StrategyPanel::Register(registry);
    // Travel map.
    Parlor::MapPanel::Register(registry);
    Parlor::Scenicltem::Register(registry);
    ClockNode::Register(registry);
    // The main screen and its journey.
    Parlor::MainPanel::Register(registry);
    Parlor::SafeAreaPanel::Register(registry);
    Fx_DaKaStarFly::Register(registry);
}
