/*
 * Drives the UI manager through real templates and scenes and checks which screen hooks run, in
 * what order, and where the screen objects end up. Screens built from the test templates append
 * their hooks to a journal owned by the running test, reached through a global pointer, so a test
 * opens or closes screens and then compares the journal with an exact list. The fixture has to
 * register the component types, instantiate the UI and call Init before it opens a screen. Much of
 * it shares the process-wide manager, while tests that need an untouched registry build a manager
 * of their own. The last fixture loads the game's start scene and opens the registered game
 * screens in it.
 */
#include "framework/ui/UIManager.h"

#include "framework/FrameworkComponents.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UICanvas.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UIWidget.h"
#include "framework/ui/ViewMaps.h"

#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "host/HostScene.h"

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the recording screens saw, as "<object name>:<hook>".
std::vector<std::string>* gJournal = nullptr;
// Extra behaviour run at the end of a screen's OnLoadData, by object name.
std::map<std::string, std::function<void(UIPanel&)>> gOnLoadData;

// A screen that writes its hooks to the journal.
class RecordingPanel : public UIPanel {
    ENGINE_COMPONENT(RecordingPanel)
  public:
    // Stands for state a screen keeps in its fields while parked.
    int state = 0;

    // The base hook runs before the note, here and in the other overrides that call the base, so
    // an entry means the base part of that hook has already finished.
    void OnLoad() override {
        UIPanel::OnLoad();
        Note("OnLoad");
    }
    // Joins the int arguments with commas and skips arguments of other types: {7} is journaled as
    // "OnLoadData(7)" and an empty list as "OnLoadData()".
    void OnLoadData(const ObjectArgs& args) override {
        std::string text;
        for (const std::any& a : args)
            if (const int* i = std::any_cast<int>(&a)) text += (text.empty() ? "" : ",") + std::to_string(*i);
        Note("OnLoadData(" + text + ")");
        // The extra behaviour runs after the note, so whatever it opens or closes is journaled
        // behind this screen's own OnLoadData entry. The lookup uses the object's name, which the
        // manager has already set from the template file name by this point.
        if (auto it = gOnLoadData.find(Owner().Name()); it != gOnLoadData.end()) it->second(*this);
    }
    void OnRelease() override {
        UIPanel::OnRelease();
        Note("OnRelease");
    }
    // Focus changes are journaled as a bare "+" or "-", which lets FocusJournal pick them out by
    // the last two characters of an entry.
    void OnFocused() override {
        UIPanel::OnFocused();
        Note("+");
    }
    void OnDisfocused() override {
        UIPanel::OnDisfocused();
        Note("-");
    }

  protected:
    // Enabling can happen before the manager renames the object, so this entry may carry the name
    // stored in the template instead of the file name.
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }

  private:
    // Reads the owner's name at the moment of the call, so one object can appear under two names.
    // With no journal set, the hook is dropped silently.
    void Note(const std::string& what) {
        if (gJournal) gJournal->push_back(Owner().Name() + ":" + what);
    }
};

// Screen ids of the test templates (tests/framework/testdata/panels/templates), away from the ids other
// suites register with the process-wide manager (the first registration of an id wins).
constexpr int kBase = 9100;     // layer 0, Fixed
constexpr int kLow = 9101;      // layer 1
constexpr int kLowB = 9102;     // layer 1
constexpr int kHigh = 9103;     // layer 2
constexpr int kBadLayer = 9104; // layer 3 of 3
constexpr int kNoPanel = 9105;  // the UIPanel is on a child, not the root
constexpr int kMissing = 9106;  // no such template
constexpr int kDeep = 9107;     // "Nested/Deep", root named otherwise
// Deliberately left out of kTestScreens, so opening it exercises an id for which the manager has
// no path.
constexpr int kUnregistered = 9199;

// kMissing and the two faulty templates are registered like the rest: registration only stores a
// path, and the failure has to show when the screen is opened.
const std::map<int, std::string> kTestScreens = {
    {kBase, "Base"},
    {kLow, "Low"},
    {kLowB, "LowB"},
    {kHigh, "High"},
    {kBadLayer, "BadLayer"},
    {kNoPanel, "NoPanel"},
    {kMissing, "Missing/Nothing"},
    {kDeep, "Nested/Deep"},
};

// The test ids are not enumerators of EnumUI. The cast only carries the number through OpenUI's
// parameter type.
EnumUI Id(int id) { return static_cast<EnumUI>(id); }

// The loader passed here is the one for UIPanel properties, so a RecordingPanel in a template gets
// its layerIndex and UiType just as a plain UIPanel would.
void RegisterRecordingPanel() {
    RegisterFrameworkComponents();
    engine::ComponentRegistry::Global().Register<RecordingPanel>(
        "RecordingPanel",
        [](RecordingPanel& c, const engine::PropertyReader& p) { LoadUIPanelProperties(c, p); });
}

// A canvas with three layers and an inactive pool, the test screens registered with the manager.
class PanelManagerTest : public testing_support::RuntimeFixture {
  protected:
    // The order matters: the resource root and component types must be in place before the UI
    // template is instantiated, and the UI must exist before Init, which binds the manager to it.
    // The ids are registered again for each test with the same paths, which is harmless because a
    // repeated id keeps its first path.
    PanelManagerTest() {
        rt().GetResources().SetRoot(fs::path(LC_TEST_DATA_DIR) / "panels");
        RegisterRecordingPanel();
        ui = rt().GetResources().Instantiate("UI");
        gJournal = &journal;
        gOnLoadData.clear();
        mgr().Init();
        for (auto& [id, path] : kTestScreens) mgr().RegisterUI(id, path);
    }
    // The journal is a member and dies before the base fixture does. Clearing the pointer here
    // means a hook fired during the base's teardown finds null and not a dead vector. The
    // behaviours are global as well, and one left behind would run in the next test that opens a
    // screen of that name.
    ~PanelManagerTest() override {
        gJournal = nullptr;
        gOnLoadData.clear();
    }

    static UIManager& mgr() { return UIManager::Instance(); }
    // Gives null both when the manager refuses to open the screen and when the opened screen is
    // not a RecordingPanel, so tests check the result where it matters.
    RecordingPanel* Open(int id, ObjectArgs args = {}) {
        return dynamic_cast<RecordingPanel*>(mgr().OpenUI(Id(id), args));
    }
    engine::SceneObject* Layer(int i) const { return mgr().UiRoot->getRoot(i); }
    engine::SceneObject* Pool() const { return mgr().UiRoot->getReleasePool(); }
    std::string FocusedName() const {
        UIPanel* p = mgr().focusedPanel.Get();
        return p ? p->Owner().Name() : "(none)";
    }
    // The journal's focus hooks only: "Low+" for OnFocused, "Low-" for OnDisfocused.
    std::vector<std::string> FocusJournal() const {
        // Drops the colon and the sign, then puts the sign back: "Low:+" has five characters, the
        // first three are kept and '+' is appended, giving "Low+".
        std::vector<std::string> out;
        for (const std::string& e : journal)
            if (e.ends_with(":+") || e.ends_with(":-")) out.push_back(e.substr(0, e.size() - 2) + e.back());
        return out;
    }

    std::vector<std::string> journal;
    engine::SceneObject* ui = nullptr;
};

// Replays short scripts of opens and closes. Focus belongs to the topmost screen: a higher layer
// beats a lower one, and within a layer the later sibling wins. With High on layer 2 open, opening
// Low on layer 1 adds no focus entry; closing High then gives "High-" followed by "Low+". After a
// close the top screen is told again even if it already had the focus, so OnFocused can arrive
// twice without an OnDisfocused between.
TEST_F(PanelManagerTest, FocusFollowsLayersAndSiblings) {
    struct Case {
        const char* name;
        std::vector<std::string> steps; // "open X", "close X" (parked) or "destroy X"
        std::vector<std::string> focusHooks;
        const char* focused;
    } cases[] = {
        {"a later screen on the focused layer takes the focus",
         {"open Low", "open LowB"},
         {"Low+", "Low-", "LowB+"},
         "LowB"},
        {"a lower layer opens without the focus; closing the top hands it down",
         {"open High", "open Low", "close High"},
         {"High+", "High-", "Low+"},
         "Low"},
        {"closing the focused screen and then the last one leaves none",
         {"open Low", "open LowB", "close LowB", "destroy Low"},
         {"Low+", "Low-", "LowB+", "LowB-", "Low+", "Low-"},
         "(none)"},
        {"the top screen gets OnFocused again when another closes",
         {"open Base", "open High", "close Base"},
         {"Base+", "Base-", "High+", "High+"},
         "High"},
        {"closing an earlier sibling keeps the focus on the later one",
         {"open Low", "open LowB", "close Low"},
         {"Low+", "Low-", "LowB+", "LowB+"},
         "LowB"},
        {"a parked screen reopened on top takes the focus back",
         {"open Low", "open High", "close High", "open High"},
         {"Low+", "Low-", "High+", "High-", "Low+", "Low-", "High+"},
         "High"},
    };
    const std::map<std::string, int> ids = {{"Base", kBase}, {"Low", kLow}, {"LowB", kLowB}, {"High", kHigh}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys whatever the previous case left open. These closes fire focus hooks themselves,
        // so the journal may be cleared only afterwards.
        for (auto& [name, id] : ids) mgr().CloseUI(id, true);
        rt().Frame(kFrameSeconds);
        mgr().Init();
        journal.clear();
        for (const std::string& step : c.steps) {
            // Splits at the first space: "destroy Low" becomes the verb "destroy" and the name
            // "Low".
            auto space = step.find(' ');
            std::string verb = step.substr(0, space), name = step.substr(space + 1);
            if (verb == "open") {
                ASSERT_NE(Open(ids.at(name)), nullptr) << step;
            } else {
                // The lookup throws if the screen is not open, so a script that closes a screen it
                // never opened fails here and does not pass unnoticed.
                UIPanel* p = mgr().dicOpenPanels.at(ids.at(name)).Get();
                ASSERT_NE(p, nullptr) << step;
                // Only "destroy" passes true; "close" parks the object in the pool, which the
                // reopening case depends on.
                p->Close(verb == "destroy");
            }
        }
        EXPECT_EQ(FocusJournal(), c.focusHooks);
        EXPECT_EQ(FocusedName(), c.focused);
        // The IsFocused flag and the manager's focusedPanel are two records of one fact. Checking
        // each live open screen catches a flag left set on a screen that has lost the focus.
        for (auto& [id, ref] : mgr().dicOpenPanels)
            if (UIPanel* p = ref.Get()) {
                EXPECT_EQ(p->IsFocused, p == mgr().focusedPanel.Get()) << id;
            }
    }
}

// Opening an id that is already open must not reload, reorder or refocus it. Low sits below LowB
// on the same layer, so raising it by mistake would show both in its sibling index and in the
// focused name.
TEST_F(PanelManagerTest, OpeningAnOpenIdOnlyFeedsItTheNewArguments) {
    RecordingPanel* low = Open(kLow, {1});
    ASSERT_NE(Open(kLowB), nullptr);
    ASSERT_EQ(low->Owner().SiblingIndex(), 0);
    journal.clear();

    EXPECT_EQ(Open(kLow, {2}), low);
    EXPECT_EQ(journal, std::vector<std::string>{"Low:OnLoadData(2)"});
    EXPECT_EQ(low->Owner().SiblingIndex(), 0) << "it keeps its place among its siblings";
    EXPECT_EQ(FocusedName(), "LowB");
}

// Uses a template in a subfolder whose root has a different name, so the object's name can only
// have come from the last part of the path.
TEST_F(PanelManagerTest, PlacementFillsTheLayerAndNamesTheObjectAfterTheFile) {
    RecordingPanel* deep = Open(kDeep, {7});
    ASSERT_NE(deep, nullptr);
    engine::SceneObject& go = deep->Owner();
    EXPECT_EQ(go.Name(), "Deep");
    EXPECT_EQ(go.Parent(), Layer(0));
    EXPECT_EQ(deep->ABPath, "Nested/Deep");
    EXPECT_EQ(deep->panelId, kDeep);
    EXPECT_EQ(go.Transform().OffsetMin(), (engine::Vec2{0, 0}));
    EXPECT_EQ(go.Transform().OffsetMax(), (engine::Vec2{0, 0}));
    EXPECT_EQ(go.Transform().LocalScale(), (engine::Vec3{1, 1, 1}));
    // The first entry still bears the template's root name: the object is enabled as it is
    // instantiated, and it is renamed before OnLoad. Code in OnEnable therefore can't rely on the
    // final name.
    EXPECT_EQ(journal, (std::vector<std::string>{"NotTheFileName:OnEnable", "Deep:OnLoad",
                                                 "Deep:OnLoadData(7)", "Deep:+"}));
}

// Parking keeps the component and its fields but resets the transform. State, scale and position
// are changed first so that both effects can be seen.
TEST_F(PanelManagerTest, ParkedScreenIsDisabledAndComesBackAsTheSameObject) {
    RecordingPanel* low = Open(kLow, {1});
    ASSERT_NE(low, nullptr);
    low->state = 42;
    low->Owner().Transform().SetLocalScale({2, 2, 2});
    low->Owner().Transform().SetLocalPosition({30, 40, 0});
    journal.clear();

    low->Close(false);
    // The focus is taken away before the release, and OnDisable comes last. It results from moving
    // under the inactive pool, since the object's own active flag stays true.
    EXPECT_EQ(journal, (std::vector<std::string>{"Low:-", "Low:OnRelease", "Low:OnDisable"}));
    EXPECT_FALSE(mgr().dicOpenPanels.contains(kLow));
    EXPECT_EQ(low->Owner().Parent(), Pool());
    EXPECT_TRUE(low->Owner().ActiveSelf()) << "the parked object's own flag is left alone";
    EXPECT_FALSE(low->Owner().ActiveInHierarchy());
    EXPECT_EQ(low->Owner().Transform().LocalScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(low->Owner().Transform().LocalPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_FALSE(low->isUpdate);

    journal.clear();
    // Leaving the pool enables the object first, and then OnLoad runs again. OnLoad is thus called
    // once per opening, not once per object, and must cope with fields that still hold earlier
    // values.
    EXPECT_EQ(Open(kLow, {2}), low);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Low:OnEnable", "Low:OnLoad", "Low:OnLoadData(2)", "Low:+"}));
    EXPECT_EQ(low->state, 42);
    EXPECT_EQ(low->Owner().Parent(), Layer(1));
    EXPECT_TRUE(low->Owner().ActiveInHierarchy());
    EXPECT_EQ(low->panelId, kLow);
    EXPECT_EQ(low->ABPath, "Low");
}

TEST_F(PanelManagerTest, DestroyedScreenIsRebuiltFromTheTemplate) {
    RecordingPanel* low = Open(kLow);
    low->state = 42;
    // The reference reports the object's end without keeping it alive. The raw pointer must not be
    // followed after the destroying close.
    engine::Ref<RecordingPanel> old(low);
    low->Close(true);
    EXPECT_FALSE(old) << "destroyed at once";
    rt().Frame(kFrameSeconds);

    RecordingPanel* again = Open(kLow);
    ASSERT_NE(again, nullptr);
    // A fresh state value proves that a new object was built. Comparing addresses would not,
    // because freed memory may be handed out again.
    EXPECT_EQ(again->state, 0);
    EXPECT_EQ(mgr().LoadInpool("Low"), nullptr) << "nothing was parked";
}

// Both ways of closing, through the screen and through the manager by id, must ignore a screen
// that is no longer open. A second entry in the pool would later hand the same object to two
// openings.
TEST_F(PanelManagerTest, SecondCloseDoesNothing) {
    RecordingPanel* low = Open(kLow);
    low->Close(false);
    journal.clear();
    low->Close(false);
    mgr().CloseUI(kLow, false);
    EXPECT_TRUE(journal.empty()) << testing::PrintToString(journal);
    EXPECT_EQ(mgr().elementPools["Low"].size(), 1u);
    EXPECT_EQ(FocusedName(), "(none)");
}

// The pool is a queue per key: parking a and then b gives back a, then b, then null. A key that
// was never used also gives null, so callers need no check beforehand.
TEST_F(PanelManagerTest, PoolHandsOutTheOldestObjectFirst) {
    engine::Scene& scene = rt().GetScene();
    engine::SceneObject* a = scene.CreateObject("A");
    engine::SceneObject* b = scene.CreateObject("B");
    mgr().ReleaseInpool("X", a);
    mgr().ReleaseInpool("X", b);
    EXPECT_EQ(a->Parent(), Pool());
    EXPECT_EQ(mgr().LoadInpool("X"), a);
    EXPECT_EQ(mgr().LoadInpool("X"), b);
    EXPECT_EQ(mgr().LoadInpool("X"), nullptr);
    EXPECT_EQ(mgr().LoadInpool("never parked"), nullptr);
}

// Low's OnLoadData opens High before Low's own OpenUI has finished. High, on layer 2, takes the
// focus inside the nested call; when control returns to the outer call, it must look at the
// current top screen instead of focusing Low. That is why neither "Low+" nor "Low-" appears.
TEST_F(PanelManagerTest, ScreenOpenedFromAnotherScreensLoadKeepsTheFocusOrder) {
    gOnLoadData["Low"] = [](UIPanel&) { UIManager::Instance().OpenUI(Id(kHigh)); };
    RecordingPanel* low = Open(kLow);
    ASSERT_NE(low, nullptr);
    EXPECT_TRUE(mgr().dicOpenPanels.contains(kHigh));
    EXPECT_EQ(FocusedName(), "High") << "the outer, lower screen does not take the focus afterwards";
    EXPECT_EQ(FocusJournal(), std::vector<std::string>{"High+"});
}

// High closes itself in OnLoadData, so the outer OpenUI resumes with a screen that is no longer
// open and must not focus it. Base gets a second "+" without a "-" because High never took the
// focus from it.
TEST_F(PanelManagerTest, ScreenThatClosesItselfWhileLoadingGetsNoFocus) {
    ASSERT_NE(Open(kBase), nullptr);
    gOnLoadData["High"] = [](UIPanel& self) { self.Close(false); };
    Open(kHigh);
    EXPECT_FALSE(mgr().dicOpenPanels.contains(kHigh));
    EXPECT_EQ(FocusedName(), "Base");
    EXPECT_EQ(FocusJournal(), (std::vector<std::string>{"Base+", "Base+"}));
}

// The flag given to HideOthers decides whether Fixed screens are hidden too: false spares Base,
// true hides it. Hiding switches the object's own active flag, unlike parking, and closing the
// hiding screen must switch it back and empty the hide list.
TEST_F(PanelManagerTest, HiddenScreensReturnWhenTheHidingScreenCloses) {
    RecordingPanel* base = Open(kBase); // Fixed
    RecordingPanel* low = Open(kLow);
    RecordingPanel* high = Open(kHigh);
    mgr().HideOthers(high, false);
    EXPECT_TRUE(base->Owner().ActiveSelf()) << "Fixed screens stay";
    EXPECT_FALSE(low->Owner().ActiveSelf());

    high->Close(false);
    EXPECT_TRUE(low->Owner().ActiveSelf());
    EXPECT_EQ(mgr().hidePanelId, 0);
    EXPECT_TRUE(mgr().hideList.empty());

    high = Open(kHigh);
    mgr().HideOthers(high, true);
    EXPECT_FALSE(base->Owner().ActiveSelf());
    EXPECT_FALSE(low->Owner().ActiveSelf());
}

// Each way an open can fail must return null, log an error naming the id and path, and leave no
// open entry, focus or scene object behind.
TEST_F(PanelManagerTest, FailedOpensLogTheIdAndPathAndLeaveNothingBehind) {
    struct Case {
        const char* name;
        int id;
        std::string path;
    } cases[] = {
        {"id without a path", kUnregistered, ""},
        {"the id that has no screen, even with a path", static_cast<int>(EnumUI::FirstTimeCompound), "Low"},
        {"missing template", kMissing, "Missing/Nothing"},
        {"template without a UIPanel at its root", kNoPanel, "NoPanel"},
        {"layerIndex outside the layers", kBadLayer, "BadLayer"},
    };
    // A manager of its own, so that the process-wide registry keeps id 6 unregistered.
    UIManager own;
    // This manager binds to the same scene UI as the process-wide one; only its registry and its
    // record of open screens are separate.
    own.Init();
    for (auto& [id, path] : kTestScreens) own.RegisterUI(id, path);
    own.RegisterUI(static_cast<int>(EnumUI::FirstTimeCompound), "Low");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that a message from an earlier failure can't satisfy the check.
        log().Clear();
        EXPECT_EQ(own.OpenUI(Id(c.id)), nullptr);
        EXPECT_TRUE(
            log().Contains("screen " + std::to_string(c.id) + " \"" + c.path + "\"", engine::LogType::Error));
        EXPECT_TRUE(own.dicOpenPanels.empty());
        EXPECT_EQ(own.focusedPanel.Get(), nullptr);
    }
    rt().Frame(kFrameSeconds);
    for (const char* name : {"NoPanel", "Inner", "BadLayer", "Low"})
        EXPECT_EQ(rt().GetScene().FindByName(name, true), nullptr) << name << " was left in the scene";
    // Only load hooks are ruled out. An OnEnable entry is allowed, because a template can be
    // instantiated before its fault is noticed. The search text also matches OnLoadData.
    for (const std::string& e : journal) EXPECT_EQ(e.find("OnLoad"), std::string::npos) << e;
}

// Needs no scene, since registering only fills maps. A repeated id with a single path is ignored
// without an error, an empty path is refused with one, and a repeat that carries a second path is
// reported while the first value stays.
TEST(PanelRegistryTest, FirstRegistrationWinsAndEmptyPathsAreRefused) {
    testing_support::LogCapture log;
    UIManager m;
    m.RegisterUI(5, "First");
    m.RegisterUI(5, "Second");
    EXPECT_EQ(m.dicPanelPath.at(5), "First");
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);

    m.RegisterUI(8, "");
    EXPECT_FALSE(m.dicPanelPath.contains(8));
    EXPECT_TRUE(log.Contains("***********注册ui预设不能为空:8", engine::LogType::Error));

    m.RegisterUI(9, "Nine", "Alt");
    m.RegisterUI(9, "Nine", "Other");
    EXPECT_EQ(m.dicPanelPath2.at(9), "Alt");
    EXPECT_TRUE(log.Contains("***********注册重复的panelId:9", engine::LogType::Error));
}

// Compares the whole map, so an extra id, a lost id or a changed path all fail. Id 6 is absent on
// purpose, as it has no screen. Adding a screen means adding a line here and raising the count of
// 34 in the test that opens the game's screens.
TEST(PanelRegistryTest, RegistryMapsEveryScreenIdToItsTemplate) {
    UIManager m;
    ViewMaps::RegisterUI(m);
    const std::map<int, std::string> expected = {
        {0, "test"},
        {1, "MainPanel"},
        {2, "Store/StorePanel"},
        {3, "Guide/GuidePanel"},
        {4, "Map/MapPanel"},
        {5, "Common/TipsPanel"},
        {7, "Common/UnlockPanel"},
        {8, "Common/StrategyPanel"},
        {9, "Common/SignInPanel"},
        {10, "LogIn/WeChatLogInPanel"},
        {11, "LogIn/CAISPanel"},
        {12, "LogIn/LoadingPanel"},
        {13, "Common/HeadPortraitsPanel"},
        {14, "Common/PopupPanel"},
        {15, "GameTurnTable/GameTurnTablePanel"},
        {16, "GameTurnTable/GameTurnTableCashPanel"},
        {17, "GameTurnTable/ExplainPanel"},
        {18, "GameTurnTable/ExplainPanel1"},
        {19, "Common/PopupCatPanel"},
        {20, "Withdraw/WithdrawPanel"},
        {21, "Common/PopupCashPanel"},
        {22, "Task/TaskPanel"},
        {23, "Common/PopupRedPanel"},
        {24, "Common/PopupSavingPanel"},
        {25, "Common/PopupRecyclingPanel"},
        {26, "Common/PopupFreeUPPanel"},
        {27, "Common/PopupReceivePanel"},
        {28, "Common/PopupAdvertisingPanel"},
        {29, "Main/GuidancePanel"},
        {30, "Common/PopupADCommonPanel"},
        {31, "Task/TaskAwardPanel"},
        {32, "Task/CheckTheRewardPanel"},
        {33, "Common/PopupCashShowPanel"},
        {34, "Common/PopupShowPanel"},
    };
    EXPECT_EQ(m.dicPanelPath, expected);
}

TEST_F(PanelManagerTest, WidgetsComeFromTheirRegisteredTemplate) {
    // A local manager guarantees that widget id 1 starts out unregistered, which the first check
    // needs.
    UIManager own;
    own.Init();
    EXPECT_EQ(own.CreateWidget(1), nullptr);
    EXPECT_TRUE(log().Contains("组建预制null", engine::LogType::Error));

    own.RegisterWidget(1, "Widget");
    // As with screens, the first registration of a widget id stays in force; the checks below
    // would see "Other" if it were replaced.
    own.RegisterWidget(1, "Other");
    UIWidget* w = own.CreateWidget(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ABPath, "Widget");
    EXPECT_EQ(w->Owner().Name(), "Widget");
}

// The game's own scene and screen templates.
class GameScenePanelsTest : public testing_support::RuntimeFixture {
  protected:
    GameScenePanelsTest() { host::RegisterHostComponents(); }
};

// Opens the screens one after another without closing any, so the final count also shows that no
// screen closes itself or another one while loading.
TEST_F(GameScenePanelsTest, EveryRegisteredScreenOpensOnAnExistingLayer) {
    ASSERT_TRUE(host::LoadStartScene(rt()));
    UIManager m;
    // Init is the only call made on this manager before its paths are counted, so the game's
    // registry must be filled by it.
    m.Init();
    ASSERT_NE(m.UiRoot.Get(), nullptr);
    ASSERT_EQ(m.dicPanelPath.size(), 34u);
    for (auto& [id, path] : m.dicPanelPath) {
        SCOPED_TRACE(path);
        UIPanel* p = m.OpenUI(Id(id));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Owner().Parent(), m.UiRoot->getRoot(p->layerIndex));
        // For "Store/StorePanel" the slash is at index 5 and the name starts at 6. Without a
        // slash, npos + 1 wraps to 0 and the whole path is the name.
        EXPECT_EQ(p->Owner().Name(), path.substr(path.find_last_of('/') + 1));
        EXPECT_EQ(p->panelId, id);
    }
    EXPECT_EQ(m.dicOpenPanels.size(), 34u);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    EXPECT_EQ(log().Count(engine::LogType::Warning), 0u);
}

TEST_F(GameScenePanelsTest, RootCanvasSurvivesSceneLoadsWithItsCamera) {
    ASSERT_TRUE(host::LoadStartScene(rt()));
    engine::Scene& scene = rt().GetScene();
    engine::SceneObject* canvas = scene.Find("Canvas");
    engine::SceneObject* uiRoot = scene.Find("Canvas/UIRoot");
    ASSERT_NE(uiRoot, nullptr);
    auto* ui = uiRoot->Get<UICanvas>();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->getReleasePool()->ActiveSelf());
    EXPECT_EQ(ui->rootList.size(), 5u);
    // The five layers have indices 0 to 4, and the first index past the end gives null instead of
    // failing.
    EXPECT_EQ(ui->getRoot(5), nullptr);
    // A deliberate disturbance: the next frame must bring UIRoot back to scale 1 without touching
    // the scale of the canvas above it.
    uiRoot->Transform().SetLocalScale({2, 2, 2});

    rt().Frame(kFrameSeconds);
    EXPECT_EQ(uiRoot->Transform().LocalScale(), (engine::Vec3{1, 1, 1}));
    // The camera-mode layout of the root canvas is left as it was: 13.34 world units for 1334 pixels.
    EXPECT_NEAR(canvas->Transform().LocalScale().x, 0.01f, 1e-4f);

    UIManager m;
    m.Init();
    ASSERT_NE(m.UiCamera.Get(), nullptr);
    EXPECT_EQ(&m.UiCamera->Owner(), scene.Find("Main Camera"));
    EXPECT_EQ(m.canvasScaler.Get(), canvas->Get<engine::Canvas>());

    // A plain object acts as the control. Its disappearance proves that the load really cleared
    // the scene, so the surviving canvas and camera were kept and not merely overlooked.
    engine::SceneObject* level = scene.CreateObject("Level");
    engine::Ref<engine::SceneObject> levelRef(level);
    scene.LoadEmpty();
    rt().Frame(kFrameSeconds);
    EXPECT_FALSE(levelRef);
    // Compared by address with the object found earlier, so a rebuilt canvas with the same names
    // would not normally pass.
    EXPECT_EQ(scene.Find("Canvas/UIRoot"), uiRoot);
    EXPECT_NE(scene.Find("Main Camera"), nullptr);
}

} // namespace
