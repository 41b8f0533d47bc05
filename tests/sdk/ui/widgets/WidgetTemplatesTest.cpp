// The SDK widgets and the recycling list as a template places them: every template field reaches the
// instance, references pointing into the instance.
#include "support/RuntimeFixture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "sdk/SdkComponents.h"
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

// Loads one page template through the real resource loader and compares the resulting components
// with the JSON. The fixture writes the template and a sprite table to a scratch folder, registers
// the SDK component types and points the runtime's resources at that folder. The test then
// instantiates the page under a canvas and looks objects up by path. References in the template
// use the same paths, counted from the page root, so "Close/Label" names the object that
// page->Find("Close/Label") returns. A change to the template must be matched by the expected
// values in the test body.
constexpr const char* kTemplate = R"({
  "name": "Page",
  "children": [
    { "name": "Close",
      "components": [ { "type": "engine::Image" },
                      { "type": "QM::CountdownCloseBtn",
                        "contentText": { "ref": "Close/Label", "component": "engine::Text" } } ],
      "children": [ { "name": "Label", "components": [ { "type": "engine::Text" } ] } ] },
    { "name": "Lights",
      "components": [ { "type": "engine::Image" },
                      { "type": "QM::FlashImage", "sprites": [ "w/on", "w/off" ] } ] },
    { "name": "Press",
      "components": [ { "type": "QM::ButtonScale", "pressScale": [0.9, 0.85, 1], "normalScale": [1.1, 1.1, 1],
                        "duration": 0.1 },
                      { "type": "QM::BounceTween" }, { "type": "QM::FadeTween" },
                      { "type": "QM::PointerClickListener" } ] },
    { "name": "Red",
      "components": [ { "type": "QM::QMRedButton",
                        "balanceText": { "ref": "Red/Balance", "component": "engine::Text" } } ],
      "children": [ { "name": "Balance", "components": [ { "type": "engine::Text" } ] } ] },
    { "name": "Mask",
      "components": [ { "type": "engine::Image" },
                      { "type": "QM::GuidanceEventPenetrate",
                        "targetImage": { "ref": "Close", "component": "engine::Image" } },
                      { "type": "QM::CircleGuidance", "shrinkTime": 0.5, "center": [1, 2, 3, 4],
                        "target": { "ref": "Lights", "component": "engine::Image" },
                        "eventPenetrate": { "ref": "Mask", "component": "QM::GuidanceEventPenetrate" } } ] },
    { "name": "Safe",
      "components": [ { "type": "QM::SafeAreaPanel", "AdNativeTarget_Y": { "ref": "Safe/Y" },
                        "AdNativeTarget_N": { "ref": "Safe/N" } } ],
      "children": [ { "name": "Y" }, { "name": "N" } ] },
    { "name": "List",
      "components": [ { "type": "engine::ScrollRect" },
                      { "type": "QM::UListView", "layout": "Horizontal", "spacing": [12, 3], "needMask": true,
                        "alignment": "Bottom", "itemPrefab": { "ref": "Row" } } ] },
    { "name": "Row", "active": false }
  ]
})";

// Holds the two sprite names that the FlashImage in the template lists, so both can be resolved.
constexpr const char* kSprites = R"({ "w/on": { "size": [10, 10] }, "w/off": { "size": [10, 10] } })";

class WidgetTemplatesTest : public testing_support::RuntimeFixture {
  protected:
    // The base fixture creates the runtime in its constructor, so rt() is already usable here.
    // Types are registered before the test instantiates the page, because the template names its
    // components by type string.
    void SetUp() override {
        RegisterSdkComponents();
        // The folder and extension are left out when loading: "Widgets/Page" finds
        // templates/Widgets/Page.json under the root.
        dir.Write("templates/Widgets/Page.json", kTemplate);
        dir.Write("sprites.json", kSprites);
        // Replaces the repository's resources folder, which the base constructor set as root.
        rt().GetResources().SetRoot(dir.Path());
    }

    // TearDown destroys the runtime before this member goes, so the resource root exists as long
    // as the runtime does.
    testing_support::ScratchDir dir{"lc_widgets"};
};

TEST_F(WidgetTemplatesTest, EveryFieldReachesTheInstance) {
    engine::SceneObject* canvas = rt().GetScene().CreateObject("Canvas");
    canvas->Add<engine::Canvas>();
    engine::SceneObject* page = rt().GetResources().Instantiate("Widgets/Page", canvas);
    ASSERT_NE(page, nullptr);
    // Checked before the fields, so that a loader complaint shows up first and not only as a wrong
    // value further down.
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    auto child = [&](const char* path) { return page->Find(path); };

    auto* close = child("Close")->Get<QM::CountdownCloseBtn>();
    ASSERT_NE(close, nullptr);
    // Comparing with the Text found in this page shows that the reference leads into the instance,
    // which a mere null check would not.
    EXPECT_EQ(close->contentText.Get(), child("Close/Label")->Get<engine::Text>());

    auto* flash = child("Lights")->Get<QM::FlashImage>();
    ASSERT_NE(flash, nullptr);
    ASSERT_EQ(flash->sprites.size(), 2u);
    // The names must have become sprite objects in the listed order: index 0 is "w/on", index 1 is
    // "w/off".
    ASSERT_NE(flash->sprites[1], nullptr);
    EXPECT_EQ(flash->sprites[1]->path, "w/off");
    // The template gives no "image" for FlashImage; the expected value is the Image on the same
    // object.
    EXPECT_EQ(flash->image.Get(), child("Lights")->Get<engine::Image>());

    engine::SceneObject* press = child("Press");
    auto* scale = press->Get<QM::ButtonScale>();
    ASSERT_NE(scale, nullptr);
    // The pressed and normal scales differ in the template, so swapped fields would be noticed.
    EXPECT_EQ(scale->pressScale, (engine::Vec3{0.9f, 0.85f, 1}));
    EXPECT_EQ(scale->normalScale, (engine::Vec3{1.1f, 1.1f, 1}));
    EXPECT_FLOAT_EQ(scale->duration, 0.1f);
    // These three components carry no fields in the template, so only their presence is checked.
    EXPECT_NE(press->Get<QM::BounceTween>(), nullptr);
    EXPECT_NE(press->Get<QM::FadeTween>(), nullptr);
    EXPECT_NE(press->Get<QM::PointerClickListener>(), nullptr);

    auto* red = child("Red")->Get<QM::QMRedButton>();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->balanceText.Get(), child("Red/Balance")->Get<engine::Text>());

    engine::SceneObject* mask = child("Mask");
    auto* filter = mask->Get<QM::GuidanceEventPenetrate>();
    auto* guide = mask->Get<QM::CircleGuidance>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(guide, nullptr);
    // The two components on Mask refer to images on different siblings, Close here and Lights
    // below, so a mix-up between them fails.
    EXPECT_EQ(filter->targetImage.Get(), child("Close")->Get<engine::Image>());
    EXPECT_EQ(guide->target.Get(), child("Lights")->Get<engine::Image>());
    // A component can refer to another one on its own object: the path "Mask" names the object
    // that holds both.
    EXPECT_EQ(guide->eventPenetrate.Get(), filter);
    EXPECT_FLOAT_EQ(guide->shrinkTime, 0.5f);
    EXPECT_EQ(guide->center, (engine::Vec4{1, 2, 3, 4}));
    // The test never assigns this static; instantiating the page must have set it to the new
    // component.
    EXPECT_EQ(QM::CircleGuidance::instance.Get(), guide);

    auto* safe = child("Safe")->Get<QM::SafeAreaPanel>();
    ASSERT_NE(safe, nullptr);
    // A "ref" without "component" yields the scene object itself, so these are compared with
    // objects and not with components.
    EXPECT_EQ(safe->AdNativeTarget_Y.Get(), child("Safe/Y"));
    EXPECT_EQ(safe->AdNativeTarget_N.Get(), child("Safe/N"));
    // Not set in the template either: the expected target is the object that the panel sits on.
    EXPECT_EQ(safe->target.Get(), child("Safe"));
    EXPECT_TRUE(log().Contains("+++++++++++++++")); // both markers were there when it woke

    auto* list = child("List")->Get<QM::UListView>();
    ASSERT_NE(list, nullptr);
    // Enum fields are written as names in the JSON, so "Horizontal" and, below, "Bottom" must
    // arrive as the matching enumerators.
    EXPECT_EQ(list->layout, QM::Layout::Horizontal);
    EXPECT_EQ(list->spacing, (engine::Vec2{12, 3}));
    EXPECT_TRUE(list->needMask);
    EXPECT_EQ(list->alignment, QM::Alignment::Bottom);
    // Row is listed after List in the template, so this reference points forward to an object that
    // comes later in the page.
    EXPECT_EQ(list->itemPrefab.Get(), child("Row"));
}

} // namespace
