// The view base: per-frame hook, release with child widgets, pooling through the panel manager, template
// settings and per-view bus registrations.
#include "framework/FrameworkComponents.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/BaseViewUI.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIWidget.h"

#include "support/RuntimeFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "engine/ui/Canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Every hook of the views below, as "<tag>:<hook>".
std::vector<std::string>* gTrace = nullptr;

// Does nothing while no trace is set, so views can still run their hooks after a test has detached
// its list.
void Trace(const std::string& tag, const std::string& what) {
    if (gTrace) gTrace->push_back(tag + ":" + what);
}

// Writes the number of arguments and, if the first one is an int, its value: {5} gives "1,5" and
// an empty list gives "0". Later arguments are only counted.
std::string ArgsText(const ObjectArgs& args) {
    std::string s = std::to_string(args.size());
    if (!args.empty() && args[0].type() == typeid(int))
        s += "," + std::to_string(std::any_cast<int>(args[0]));
    return s;
}

// Records its load, release and message hooks under a tag. Updates are counted instead of traced,
// so the number of frames a test runs doesn't disturb its exact trace lists.
class CountingPanel : public UIPanel {
    ENGINE_COMPONENT(CountingPanel)
  public:
    std::string tag = "panel";
    int updates = 0;
    float lastDelta = 0;

    void OnLoad() override {
        UIPanel::OnLoad();
        Trace(tag, "OnLoad");
    }
    void OnLoadData(const ObjectArgs& args) override { Trace(tag, "OnLoadData(" + ArgsText(args) + ")"); }
    void OnRelease() override {
        UIPanel::OnRelease();
        Trace(tag, "OnRelease");
    }
    void OnUpdate(float dt) override {
        ++updates;
        lastDelta = dt;
    }
    // The two handlers leave different words in the trace, which shows which of two competing
    // registrations was actually called.
    void OnMessage(Notification&) { Trace(tag, "message"); }
    void OnOtherMessage(Notification&) { Trace(tag, "other"); }
};

class CountingWidget : public UIWidget {
    ENGINE_COMPONENT(CountingWidget)
  public:
    // Can be changed per instance, so a test with several widgets of this one class can tell their
    // releases apart.
    std::string tag = "widget";

    void OnLoad() override {
        UIWidget::OnLoad();
        Trace(tag, "OnLoad");
    }
    void OnLoadData(const ObjectArgs& args) override { Trace(tag, "OnLoadData(" + ArgsText(args) + ")"); }
    void OnRelease() override {
        UIWidget::OnRelease();
        Trace(tag, "OnRelease");
    }
};

// Creates missing folders and replaces an existing file. The stream is a temporary that closes at
// the end of its statement, so the text is on disk before a template is loaded from it.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Screens and widgets may share the number 900 because the manager keeps their registrations
// apart.
constexpr int kPanelId = 900;
constexpr int kWidgetId = 900;
const std::string kPanelPath = "ViewsTest/Counting";
const std::string kWidgetPath = "ViewsTest/Widget";

// A scene with the root UI (one layer, an inactive pool) bound to the panel manager, which knows one
// test screen (id 900, a CountingPanel that needs updates) and one test widget (id 900).
class ViewsTest : public testing_support::RuntimeFixture {
  protected:
    // Builds everything from the bottom up: component types, template files, resource root, scene
    // objects, and only then the manager. Init has to come after the UICanvas has its layer and
    // pool, since the manager works through that component.
    void SetUp() override {
        gTrace = &trace;
        RegisterFrameworkComponents();
        auto& registry = engine::ComponentRegistry::Global();
        // The screen uses the loader that also reads panel settings such as layerIndex, while the
        // widget needs only the settings common to all views.
        registry.Register<CountingPanel>("ViewsTest::CountingPanel", LoadUIPanelProperties);
        registry.Register<CountingWidget>("ViewsTest::CountingWidget", LoadBaseViewUIProperties);

        std::filesystem::path root = DataPath() / "resources";
        // Sets no layerIndex, so the screen gets the default of 0, the only layer this scene has.
        WriteFile(root / "templates" / (kPanelPath + ".json"),
                  R"({ "components": [ { "type": "ViewsTest::CountingPanel", "NeedUpdate": true } ] })");
        WriteFile(root / "templates" / (kWidgetPath + ".json"),
                  R"({ "components": [ { "type": "ViewsTest::CountingWidget" } ] })");
        rt().GetResources().SetRoot(root);

        engine::Scene& scene = rt().GetScene();
        SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
        SceneObject* ui = scene.CreateObject("UI", canvas);
        layer = scene.CreateObject("Layer0", ui);
        pool = scene.CreateObject("Pool", ui);
        // Being inactive is what disables the objects parked under it, without their own active
        // flags being changed.
        pool->SetActive(false);
        UICanvas* uiCanvas = ui->Add<UICanvas>();
        // A screen's layerIndex is the position in this list, so the order in which layers are
        // added is significant.
        uiCanvas->rootList.emplace_back(layer);
        uiCanvas->pool.Reset(pool);

        UIManager& ui_ = UIManager::Instance();
        ui_.Init();
        // Repeated for each test on the process-wide manager. The ids and paths don't change, so
        // keeping the first registration makes no difference.
        ui_.RegisterUI(kPanelId, kPanelPath);
        ui_.RegisterWidget(kWidgetId, kWidgetPath);
    }
    // The trace is detached before the base teardown, so a hook fired while the scene is taken
    // down adds nothing to it.
    void TearDown() override {
        gTrace = nullptr;
        RuntimeFixture::TearDown();
    }

    // The cast gives null both for a failed open and for a screen of another class.
    CountingPanel* Open(ObjectArgs args = {}) {
        UIPanel* p = UIManager::Instance().OpenUI(static_cast<EnumUI>(kPanelId), args);
        return dynamic_cast<CountingPanel*>(p);
    }

    std::vector<std::string> trace;
    SceneObject* layer = nullptr;
    SceneObject* pool = nullptr;
};

// Updates need both conditions: the NeedUpdate setting and a view that is loaded and not yet
// released. The views are added by hand and loaded directly, so the manager plays no part in the
// result.
TEST_F(ViewsTest, UpdateRunsOnlyWithNeedUpdateBetweenLoadAndRelease) {
    struct Case {
        const char* name;
        bool needUpdate;
        bool loaded;
        int expected;
    };
    const Case cases[] = {
        {"NeedUpdate off, loaded", false, true, 0},
        {"NeedUpdate on, never loaded", true, false, 0},
        {"NeedUpdate on, loaded", true, true, 3},
    };
    // At half speed a frame of 0.1 arrives in OnUpdate as 0.05, which shows that views receive the
    // scaled time.
    rt().SetTimeScale(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = rt().GetScene().CreateObject(c.name, layer);
        auto* view = o->Add<CountingPanel>();
        view->NeedUpdate = c.needUpdate;
        if (c.loaded) view->OnLoad();
        for (int i = 0; i < 3; ++i) rt().Frame(0.1f);
        EXPECT_EQ(view->updates, c.expected);
        if (c.expected > 0) {
            EXPECT_FLOAT_EQ(view->lastDelta, 0.05f); // the scaled frame time
            // NeedUpdate is still true here, so only the release can be what stops the count at 3.
            view->OnRelease();
            rt().Frame(0.1f);
            EXPECT_EQ(view->updates, c.expected);
        }
    }
}

// Parking must stop the updates and reopening must resume them on the same object, with the count
// going on from where it stood.
TEST_F(ViewsTest, APooledViewGetsNoUpdateUntilItIsPlacedAgain) {
    CountingPanel* panel = Open({1});
    ASSERT_NE(panel, nullptr);
    StepFrames(3);
    EXPECT_GT(panel->updates, 0);

    panel->Close(false);
    EXPECT_EQ(panel->Owner().Parent(), pool);
    EXPECT_FALSE(panel->IsFocused);
    int parkedAt = panel->updates;
    StepFrames(5);
    EXPECT_EQ(panel->updates, parkedAt);

    CountingPanel* again = Open({2});
    EXPECT_EQ(again, panel);
    EXPECT_EQ(again->Owner().Parent(), layer);
    StepFrames(2);
    EXPECT_EQ(panel->updates, parkedAt + 2);
    // "(1,2)" means one argument with the value 2. The second OnLoad shows that a view taken from
    // the pool goes through the full load again, not just OnLoadData.
    EXPECT_THAT(trace, ElementsAre("panel:OnLoad", "panel:OnLoadData(1,1)", "panel:OnRelease", "panel:OnLoad",
                                   "panel:OnLoadData(1,2)"));
}

TEST_F(ViewsTest, CloseWithDestroyReleasesTheScreenAndDestroysIt) {
    CountingPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsFocused);
    // Watches the object without owning it, so its destruction can be checked right after the
    // close, with no frame in between.
    engine::Ref<SceneObject> object(&panel->Owner());

    panel->Close(true);
    EXPECT_FALSE(panel->IsFocused);
    EXPECT_FALSE(object);
    EXPECT_THAT(trace, ElementsAre("panel:OnLoad", "panel:OnLoadData(0)", "panel:OnRelease"));
    EXPECT_TRUE(UIManager::Instance().elementPools[kPanelPath].empty());
}

TEST_F(ViewsTest, CreateWidgetPlacesLoadsAndListsTheWidget) {
    CountingPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    SceneObject* holder = rt().GetScene().CreateObject("Holder", &panel->Owner());
    // Takes index 0 under the holder, so the widget's index of 1 proves that new widgets are
    // appended behind existing children.
    rt().GetScene().CreateObject("Sibling", holder);
    trace.clear();

    UIWidget* w = panel->CreateWidget(kWidgetId, holder, {5});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner().Parent(), holder);
    EXPECT_EQ(w->Owner().SiblingIndex(), 1);
    EXPECT_EQ(w->ABPath, kWidgetPath);
    EXPECT_THAT(trace, ElementsAre("widget:OnLoad", "widget:OnLoadData(1,5)"));
    panel->initWiget(w); // already listed: not added twice
    ASSERT_EQ(panel->widgetList.size(), 1u);
    EXPECT_EQ(panel->widgetList[0].Get(), w);

    // An unknown widget id gives null, so callers must check the result before using it.
    EXPECT_EQ(panel->CreateWidget(12345, holder, {}), nullptr); // no such widget id

    trace.clear();
    // Takes the scene object, not the widget. With false it releases the widget, removes it from
    // the panel's list and parks it in the pool instead of destroying it.
    panel->ReleaseWidget(&w->Owner(), false);
    EXPECT_THAT(panel->widgetList, IsEmpty());
    EXPECT_THAT(trace, ElementsAre("widget:OnRelease"));
    EXPECT_EQ(w->Owner().Parent(), pool);
}

// Builds a panel with the widgets first and second, and the widget inner inside first. Release
// goes depth first in order of creation: inner, first, second, and the panel last, so a parent's
// own release is traced after those of its children.
TEST_F(ViewsTest, ReleaseReleasesChildWidgetsFirstAndEmptiesTheList) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroy" : "park");
        CountingPanel* panel = Open();
        ASSERT_NE(panel, nullptr);
        // Creates a widget under the owner's own object and tags it only afterwards. Its load
        // entries therefore carry the default tag, and the trace is cleared before the release.
        auto make = [&](BaseViewUI& owner, const char* tag) {
            auto* w = dynamic_cast<CountingWidget*>(owner.CreateWidget(kWidgetId, &owner.Owner(), {}));
            if (w) w->tag = tag;
            return w;
        };
        CountingWidget* first = make(*panel, "first");
        ASSERT_NE(first, nullptr);
        CountingWidget* inner = make(*first, "inner");
        CountingWidget* second = make(*panel, "second");
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(second, nullptr);
        engine::Ref<SceneObject> objects[] = {&first->Owner(), &inner->Owner(), &second->Owner()};
        trace.clear();

        panel->Release(destroy);
        EXPECT_THAT(trace,
                    ElementsAre("inner:OnRelease", "first:OnRelease", "second:OnRelease", "panel:OnRelease"));
        EXPECT_THAT(panel->widgetList, IsEmpty());
        EXPECT_THAT(first->widgetList, IsEmpty());
        for (auto& o : objects) {
            if (destroy) {
                EXPECT_FALSE(o);
            } else {
                // Each released object must sit directly under the pool. The inner widget is
                // detached from its parent widget, so the two can be reused independently.
                ASSERT_TRUE(o);
                EXPECT_EQ(o->Parent(), pool);
            }
        }
        // The panel itself was released directly, not closed: the manager still counts it open.
        UIManager::Instance().Init();
        trace.clear();
    }
}

// Checks the defaults and the accepted forms of the settings: UiType may be given by name or by
// number, 1 being Single. The templates are instantiated directly under a layer, so a layerIndex
// of 3 is fine although the scene has only one layer.
TEST_F(ViewsTest, PanelTemplateSettings) {
    struct Case {
        const char* props;
        int layerIndex;
        bool needUpdate;
        UIType type;
    };
    const Case cases[] = {
        {"", 0, false, UIType::Normal},
        {R"(, "layerIndex": 3, "NeedUpdate": true, "UiType": "Fixed")", 3, true, UIType::Fixed},
        {R"(, "UiType": 1)", 0, false, UIType::Single},
        {R"(, "UiType": "Normal")", 0, false, UIType::Normal},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        // A new path for each case, Settings0 to Settings3, so no case can be served a template
        // already loaded for another.
        std::string path = "ViewsTest/Settings" + std::to_string(n++);
        // The settings are spliced in right after the type, which is why each non-empty one starts
        // with a comma. An empty string leaves a template with the type alone.
        WriteFile(DataPath() / "resources/templates" / (path + ".json"),
                  std::string(R"({ "components": [ { "type": "UIPanel")") + c.props + " } ] }");
        SceneObject* o = rt().GetResources().Instantiate(path, layer);
        ASSERT_NE(o, nullptr);
        UIPanel* p = o->Get<UIPanel>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->layerIndex, c.layerIndex);
        EXPECT_EQ(p->NeedUpdate, c.needUpdate);
        EXPECT_EQ(p->UiType, c.type);
    }
}

// A view keeps a record of the ids it registered through its own AddNotification. A second handler
// for a recorded id is ignored, so the first send reaches only OnMessage. Release removes the
// recorded registrations; one made straight on the bus is unknown to the view and still reaches it
// while it is parked.
TEST_F(ViewsTest, AddNotificationRegistersOncePerIdAndReleaseRemovesOnlyThose) {
    constexpr int kId = 9001;
    constexpr int kOtherId = 9002;
    CountingPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    panel->AddNotification(kId, DelMessageHandle::Of(panel, &CountingPanel::OnMessage));
    panel->AddNotification(kId, DelMessageHandle::Of(panel, &CountingPanel::OnOtherMessage));
    // Registered straight on the bus, as screens do: stays after the release.
    MessageDispacher::Instance().AddNotification(kOtherId,
                                                 DelMessageHandle::Of(panel, &CountingPanel::OnOtherMessage));
    trace.clear();

    Notification(kId).Send();
    Notification(kOtherId).Send();
    EXPECT_THAT(trace, ElementsAre("panel:message", "panel:other"));

    trace.clear();
    panel->Close(false);
    Notification(kId).Send();
    Notification(kOtherId).Send();
    EXPECT_THAT(trace, ElementsAre("panel:OnRelease", "panel:other"));

    // The record was dropped with the registrations: the id can be registered again.
    trace.clear();
    panel->AddNotification(kId, DelMessageHandle::Of(panel, &CountingPanel::OnOtherMessage));
    Notification(kId).Send();
    EXPECT_THAT(trace, ElementsAre("panel:other"));
    // The bus outlives the test, but the panel doesn't. These registrations hold a handler bound
    // to the panel and are removed by hand, so that later sends of these ids don't reach a
    // destroyed view.
    MessageDispacher::Instance().RemoveNotification(
        kId, DelMessageHandle::Of(panel, &CountingPanel::OnOtherMessage));
    MessageDispacher::Instance().RemoveNotification(
        kOtherId, DelMessageHandle::Of(panel, &CountingPanel::OnOtherMessage));
}

// Cloning has to treat the two kinds of links differently. References to child widgets must point
// to the cloned children, while the record of bus registrations must start out empty, as the clone
// never registered anything.
TEST_F(ViewsTest, ACopiedViewOwnsItsWidgetsButNotTheOriginalsRegistrations) {
    constexpr int kId = 9003;
    CountingPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    UIWidget* w = panel->CreateWidget(kWidgetId, &panel->Owner(), {});
    ASSERT_NE(w, nullptr);
    panel->AddNotification(kId, DelMessageHandle::Of(panel, &CountingPanel::OnMessage));

    SceneObject* copyObject = rt().GetScene().Clone(panel->Owner(), layer);
    auto* copy = copyObject->Get<CountingPanel>();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->widgetList.size(), 1u);
    // The listed widget hangs under the clone, so releasing the clone can't take away the first
    // panel's widget.
    EXPECT_EQ(copy->widgetList[0]->OwnerPtr()->Parent(), copyObject);
    EXPECT_EQ(copy->notifyDics, nullptr);

    // Clearing the copy leaves the original's registration on the bus.
    copy->ClearNotification();
    trace.clear();
    Notification(kId).Send();
    EXPECT_THAT(trace, ElementsAre("panel:message"));
    // The trace isn't cleared before the next send, so finding the same single entry again proves
    // that the handler is gone from the bus.
    panel->ClearNotification();
    Notification(kId).Send();
    EXPECT_THAT(trace, ElementsAre("panel:message"));
}

} // namespace
