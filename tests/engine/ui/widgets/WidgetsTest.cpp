// Events, buttons, toggles, sliders, input fields and the smaller UI state components.
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MaterialPropertyBag.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/input/Event.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/Scrollbar.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Toggle.h"
#include "engine/ui/widgets/ToggleGroup.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

class WidgetsTest : public ::testing::Test {
  protected:
    // A root object made this way is centred on the world origin, so the default size spans
    // -50..50 on both axes. Pointer and mask tests rely on this for their coordinates.
    SceneObject* Make(const std::string& name, Vec2 size = {100, 100}, SceneObject* parent = nullptr) {
        SceneObject* o = rt.GetScene().CreateObject(name, parent);
        o->Transform().SetSizeDelta(size);
        return o;
    }

    // Constructed before the runtime and destroyed after it, so it is still there while the
    // runtime shuts down.
    testing_support::LogCapture log;
    Runtime rt;
};

// ---- Event ----

TEST(EventTest, ListenersRunInOrderAndCanBeRemoved) {
    Event<int> ev;
    std::vector<std::string> calls;
    int a = ev.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    ev.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    ev.Invoke(1);
    // The first removal succeeds and the second reports that the id is no longer known. After it
    // the value 2 reaches b alone, and 3 reaches nobody.
    EXPECT_TRUE(ev.RemoveListener(a));
    EXPECT_FALSE(ev.RemoveListener(a));
    ev.Invoke(2);
    ev.RemoveAllListeners();
    ev.Invoke(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(EventTest, ChangesDuringInvokeApplyAsDocumented) {
    Event<> ev;
    std::vector<std::string> calls;
    // Filled in after the first listener has been added, which is why that listener captures it by
    // reference and reads the id when it runs.
    int second = 0;
    ev.AddListener([&] {
        calls.push_back("first");
        // Added now: not part of this invoke.
        ev.AddListener([&] { calls.push_back("late"); });
        // Removed now: must not run in this invoke any more.
        ev.RemoveListener(second);
    });
    second = ev.AddListener([&] { calls.push_back("second"); });
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // The first listener adds another late one, which again waits for the next invoke.
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    // The first listener and the two late ones, one added by each invoke. The second one is gone.
    EXPECT_EQ(ev.ListenerCount(), 3u);
}

TEST(EventTest, ClearingFromInsideAListenerIsSafe) {
    Event<> ev;
    int after = 0;
    // The listener removes itself along with the others while it is running, so the event has to
    // keep the callable alive until it returns. The counter stays 0 because its listener is
    // removed before its turn in the first invoke.
    ev.AddListener([&] { ev.RemoveAllListeners(); });
    ev.AddListener([&] { ++after; });
    ev.Invoke();
    ev.Invoke();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(ev.ListenerCount(), 0u);
}

TEST_F(WidgetsTest, ListenerOfADestroyedOwnerIsSkippedAndDropped) {
    Event<> ev;
    int calls = 0;
    SceneObject* owner = Make("owner");
    // Passing the owner ties the listener to the life of that object. No id is kept, as the test
    // never removes it by hand.
    ev.AddListener(owner, [&] { ++calls; });
    ev.Invoke();
    rt.GetScene().Destroy(owner);
    ev.Invoke();
    EXPECT_EQ(calls, 1);
    // The entry must be gone once the second invoke has returned, not merely skipped, or dead
    // listeners would pile up in long-lived events.
    EXPECT_EQ(ev.ListenerCount(), 0u);
}

TEST_F(WidgetsTest, ClonedButtonStartsWithoutTheOriginalsListeners) {
    SceneObject* proto = Make("proto");
    auto* button = proto->Add<Button>();
    int calls = 0;
    button->onClick.AddListener([&] { ++calls; });
    SceneObject* copy = rt.GetScene().Clone(*proto, nullptr);
    PointerEventData e;
    // Even a click on the copy must not reach the original's counter. The listener count below
    // shows that the list is empty, rather than the click being refused for some other reason.
    copy->Get<Button>()->OnPointerClick(e);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copy->Get<Button>()->onClick.ListenerCount(), 0u);
}

// ---- Button and Selectable ----

TEST_F(WidgetsTest, ButtonClicksOnlyWhenActiveAndInteractable) {
    struct Case {
        const char* name;
        // Gets the parent as well as the button, since being active and being interactable both
        // depend on the objects above.
        std::function<void(SceneObject& parent, Button& b)> setup;
        bool clicks;
    };
    std::vector<Case> cases = {
        {"plain", [](SceneObject&, Button&) {}, true},
        {"not interactable", [](SceneObject&, Button& b) { b.interactable = false; }, false},
        {"component disabled", [](SceneObject&, Button& b) { b.SetEnabled(false); }, false},
        {"object inactive", [](SceneObject&, Button& b) { b.Owner().SetActive(false); }, false},
        {"parent inactive", [](SceneObject& p, Button&) { p.SetActive(false); }, false},
        {"enclosing group not interactable",
         [](SceneObject& p, Button&) { p.Add<CanvasGroup>()->interactable = false; }, false},
        {"disabled group does not count",
         [](SceneObject& p, Button&) {
             // Both flags are set so that the row shows a disabled group being passed over: its
             // interactable value of false has no effect.
             auto* g = p.Add<CanvasGroup>();
             g->interactable = false;
             g->SetEnabled(false);
         },
         true},
        {"group that ignores its parents",
         [](SceneObject& p, Button& b) {
             p.Add<CanvasGroup>()->interactable = false;
             // The nearer group stops the search upwards, so the parent's false is never taken
             // into account. This group's own interactable is left as it is by default, which lets
             // the click through.
             b.Owner().Add<CanvasGroup>()->ignoreParentGroups = true;
         },
         true},
    };
    for (auto& c : cases) {
        SceneObject* parent = Make(std::string("parent ") + c.name);
        SceneObject* obj = Make("button", {100, 40}, parent);
        auto* b = obj->Add<Button>();
        int clicks = 0;
        b->onClick.AddListener([&] { ++clicks; });
        c.setup(*parent, *b);
        PointerEventData e;
        // Called through the handler interface, so virtual dispatch is part of the check.
        static_cast<IPointerClickHandler&>(*b).OnPointerClick(e);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.name;
        // The two queries together must give the same answer as the click, so that code asking
        // first and code just clicking cannot disagree.
        EXPECT_EQ(b->IsInteractable() && b->IsActive(), c.clicks) << c.name;
    }
}

TEST_F(WidgetsTest, ButtonClickThroughTheEventSystem) {
    SceneObject* canvasObj = Make("Canvas");
    canvasObj->Add<Canvas>();
    SceneObject* obj = Make("Button", {200, 100}, canvasObj);
    obj->Add<Image>();
    auto* b = obj->Add<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    rt.Frame(0.016f);
    Screen& screen = rt.GetScreen();
    // The button is centred in its canvas, so the middle of the screen is over it whatever the
    // screen size is.
    Vec2 centre{screen.width / 2.0f, screen.height / 2.0f};
    rt.Events().PointerDown(centre);
    rt.Frame(0.016f);
    EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Pressed);
    rt.Events().PointerUp(centre);
    rt.Frame(0.016f);
    EXPECT_EQ(clicks, 1);
    // A press that ends outside the button is no click.
    rt.Events().PointerDown(centre);
    // Close to a screen corner and far from the 200 x 100 button in the middle. The release
    // therefore happens over something else, and the count stays at 1.
    rt.Events().PointerMove({5, 5});
    rt.Events().PointerUp({5, 5});
    rt.Frame(0.016f);
    EXPECT_EQ(clicks, 1);
}

// Overrides two handlers, one that adds to the base behaviour and one that can suppress it, to
// show that a call through an interface lands in the subclass.
class CountingButton : public Button {
    ENGINE_COMPONENT(CountingButton)
  public:
    int downs = 0;
    bool swallowClicks = false;
    void OnPointerDown(PointerEventData& e) override {
        ++downs;
        // The base must still run, as it records the press that IsPressed reports at the end of
        // the test.
        Button::OnPointerDown(e);
    }
    void OnPointerClick(PointerEventData& e) override {
        if (!swallowClicks) Button::OnPointerClick(e);
    }
};

TEST_F(WidgetsTest, SubclassedButtonHandlersAreReachedThroughTheInterfaces) {
    auto* b = Make("custom")->Add<CountingButton>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    PointerEventData e;
    static_cast<IPointerDownHandler&>(*b).OnPointerDown(e);
    b->swallowClicks = true;
    static_cast<IPointerClickHandler&>(*b).OnPointerClick(e);
    b->swallowClicks = false;
    static_cast<IPointerClickHandler&>(*b).OnPointerClick(e);
    // One press and two clicks were sent, and the first click was swallowed before it reached the
    // base. No release was sent, so the button still counts as pressed.
    EXPECT_EQ(b->downs, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->IsPressed());
}

TEST_F(WidgetsTest, SelectionStateFollowsThePointerAndSelection) {
    using S = Selectable::SelectionState;
    SceneObject* obj = Make("sel");
    auto* image = obj->Add<Image>();
    auto* s = obj->Add<Selectable>();
    auto pressed = std::make_shared<Sprite>(Sprite{"ui/pressed", "pressed", {10, 10}});
    auto disabled = std::make_shared<Sprite>(Sprite{"ui/disabled", "disabled", {10, 10}});
    s->transition = Selectable::Transition::SpriteSwap;
    s->spriteState.pressedSprite = pressed;
    s->spriteState.disabledSprite = disabled;
    EXPECT_EQ(s->targetGraphic.Get(), image) << "defaults to the graphic of its object";

    PointerEventData e;
    BaseEventData b;
    // The steps are one continuous sequence on a single object, so each starts from the state the
    // previous one left. Moving or removing a step changes what the later ones should see. The
    // sprite is the expected override, null where the state has no sprite of its own.
    struct Step {
        const char* name;
        std::function<void()> act;
        S state;
        SpritePtr shown;
    };
    std::vector<Step> steps = {
        {"at rest", [] {}, S::Normal, nullptr},
        {"enter", [&] { s->OnPointerEnter(e); }, S::Highlighted, nullptr},
        {"down", [&] { s->OnPointerDown(e); }, S::Pressed, pressed},
        {"up while over it", [&] { s->OnPointerUp(e); }, S::Highlighted, nullptr},
        {"select", [&] { s->OnSelect(b); }, S::Selected, nullptr},
        {"exit", [&] { s->OnPointerExit(e); }, S::Selected, nullptr},
        {"deselect", [&] { s->OnDeselect(b); }, S::Normal, nullptr},
        {"made not interactable (seen by the next update)",
         [&] {
             // This is a plain field, so setting it notifies nobody. The frame update has to
             // compare and move to the disabled state.
             s->interactable = false;
             rt.Frame(0.016f);
         },
         S::Disabled, disabled},
        {"a press while disabled does nothing", [&] { s->OnPointerDown(e); }, S::Disabled, disabled},
        {"interactable again",
         [&] {
             // The state returns to Normal and not to Pressed, which shows that the press sent
             // while disabled was not remembered.
             s->interactable = true;
             rt.Frame(0.016f);
         },
         S::Normal, nullptr},
    };
    for (auto& st : steps) {
        st.act();
        EXPECT_EQ(s->currentSelectionState(), st.state) << st.name;
        EXPECT_EQ(image->overrideSprite, st.shown) << st.name;
    }
}

TEST_F(WidgetsTest, ColorTintReportsTheStateColourWithoutTouchingTheGraphic) {
    SceneObject* obj = Make("tint");
    auto* image = obj->Add<Image>();
    image->color = Color{0.2f, 0.4f, 0.6f, 1};
    auto* s = obj->Add<Selectable>();
    s->colors.pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
    s->colors.colorMultiplier = 2;
    PointerEventData e;
    s->OnPointerDown(e);
    // The multiplier applies to all four channels and the result is not cut to 1: 0.5 * 2 = 1 for
    // the colours and 1 * 2 = 2 for alpha. The tint is reported on its own and the image keeps its
    // colour.
    EXPECT_EQ(s->currentTint(), (Color{1, 1, 1, 2}));
    EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 1}));
}

// ---- Toggle and ToggleGroup ----

class ToggleGroupTest : public WidgetsTest {
  protected:
    // Leaves A on, B and C off, and an empty call list. The tests below state their expected calls
    // relative to this.
    void SetUp() override {
        groupObj = Make("Group");
        group = groupObj->Add<ToggleGroup>();
        for (const char* name : {"A", "B", "C"}) {
            SceneObject* o = Make(name, {50, 50}, groupObj);
            auto* t = o->Add<Toggle>();
            // A new toggle starts on, so it is turned off before it joins. Otherwise the group
            // rule would already act on the others while the group is being filled.
            t->SetIsOnWithoutNotify(false);
            t->SetGroup(group);
            // The name is captured by value, since the loop variable is gone by the time a
            // listener runs. The text it points to is a literal and lives on.
            t->onValueChanged.AddListener(
                [this, name](bool on) { calls.push_back(std::string(name) + (on ? "+" : "-")); });
            toggles.push_back(t);
        }
        toggles[0]->SetIsOnWithoutNotify(true);
        calls.clear();
    }
    void Click(Toggle* t) {
        PointerEventData e;
        t->OnPointerClick(e);
    }
    std::vector<bool> States() const {
        std::vector<bool> out;
        for (Toggle* t : toggles) out.push_back(t->isOn());
        return out;
    }

    SceneObject* groupObj = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    // One entry for each reported change, in order: the name and then + for on or - for off.
    std::vector<std::string> calls;
};

TEST_F(ToggleGroupTest, TurningOneOnTurnsTheOthersOff) {
    Click(toggles[1]);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    // The order matters: the toggle that was on reports off before the clicked one reports on, so
    // a listener never hears of two toggles on at once.
    EXPECT_EQ(calls, (std::vector<std::string>{"A-", "B+"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[1]}));
}

TEST_F(ToggleGroupTest, WithoutSwitchOffAClickOnTheOnToggleKeepsItOn) {
    Click(toggles[0]);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(group->AnyTogglesOn());
}

TEST_F(ToggleGroupTest, WithSwitchOffAClickTurnsTheLastOneOff) {
    group->allowSwitchOff = true;
    Click(toggles[0]);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(calls, (std::vector<std::string>{"A-"}));
}

TEST_F(ToggleGroupTest, SetAllTogglesOffIgnoresTheSwitchOffRule) {
    // Produces A- and C+, which are cleared so that the list holds just what SetAllTogglesOff
    // reports.
    Click(toggles[2]);
    calls.clear();
    group->SetAllTogglesOff();
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(calls, (std::vector<std::string>{"C-"}));
    // The rule is bypassed for this one call and must not be left switched on afterwards.
    EXPECT_FALSE(group->allowSwitchOff);
}

TEST_F(ToggleGroupTest, SettingWithoutNotifyKeepsTheGroupRuleButIsSilent) {
    toggles[2]->SetIsOnWithoutNotify(true);
    // A went off as a result and did not report it either, so the silence covers the toggles that
    // the group changes in turn.
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ToggleGroupTest, InactiveTogglesLeaveTheGroupAndEnablingRestoresOneOn) {
    toggles[0]->Owner().SetActive(false);
    // A still has its own value of true, but it no longer counts as a member, so the group sees no
    // toggle on.
    EXPECT_EQ(group->Toggles(), (std::vector<Toggle*>{toggles[1], toggles[2]}));
    EXPECT_FALSE(group->AnyTogglesOn());
    // Re-enabling a group that must keep one on turns its first member on.
    group->SetEnabled(false);
    group->SetEnabled(true);
    // A is still on from before it was deactivated, and B is the first of the remaining members.
    // Two true values are therefore right here, as A is outside the group.
    EXPECT_EQ(States(), (std::vector<bool>{true, true, false}));
}

TEST_F(ToggleGroupTest, ANotInteractableToggleIgnoresClicks) {
    toggles[1]->interactable = false;
    Click(toggles[1]);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(ToggleGroupTest, ACloneFormsItsOwnGroup) {
    SceneObject* copy = rt.GetScene().Clone(*groupObj, nullptr);
    auto* copyGroup = copy->Get<ToggleGroup>();
    auto* copyB = copy->Find("B")->Get<Toggle>();
    // The clone must refer to the group inside the copied objects. If it kept pointing at the
    // original, the click below would turn the original A off.
    EXPECT_EQ(copyB->group(), copyGroup);
    PointerEventData e;
    copyB->OnPointerClick(e);
    EXPECT_TRUE(copy->Find("B")->Get<Toggle>()->isOn());
    EXPECT_FALSE(copy->Find("A")->Get<Toggle>()->isOn());
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false})) << "the original group is untouched";
    EXPECT_EQ(group->Toggles().size(), 3u);
    EXPECT_EQ(copyGroup->Toggles().size(), 3u);
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndItsCheckmarkFollows) {
    SceneObject* obj = Make("toggle");
    SceneObject* mark = Make("Checkmark", {20, 20}, obj);
    auto* check = mark->Add<Image>();
    // A value other than 1, so that the check after the second click shows the alpha of the
    // graphic coming back and not a fixed full alpha.
    check->color.a = 0.8f;
    auto* t = obj->Add<Toggle>();
    t->graphic = check;
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    PointerEventData e;
    t->OnPointerClick(e);
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_EQ(check->Alpha(), 0);
    t->OnPointerClick(e);
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_FLOAT_EQ(check->Alpha(), 0.8f);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// ---- Slider and Scrollbar ----

TEST_F(WidgetsTest, SliderValueIsClampedRoundedAndNormalized) {
    struct Case {
        float min, max;
        bool whole;
        // Rounding comes into both results: -2.6 in -10..10 becomes -3, and (-3 + 10) / 20 = 0.35.
        // For the empty range 2..2 the value is 2 and the normalized value is 0, with no division
        // by zero.
        float set, value, normalized;
    };
    std::vector<Case> cases = {
        {0, 1, false, 0.3f, 0.3f, 0.3f},   {0, 1, false, 2, 1, 1},       {0, 1, false, -1, 0, 0},
        {0, 10, true, 3.4f, 3, 0.3f},      {0, 10, true, 3.6f, 4, 0.4f}, {5, 15, false, 10, 10, 0.5f},
        {-10, 10, true, -2.6f, -3, 0.35f}, {2, 2, false, 5, 2, 0},
    };
    auto* s = Make("slider")->Add<Slider>();
    for (auto& c : cases) {
        // One slider serves all rows, and the range has to be in place before the value is set,
        // because clamping uses the range of that moment.
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.value) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_FLOAT_EQ(s->normalizedValue(), c.normalized) << c.min << ".." << c.max << " set " << c.set;
    }
    s->minValue = 0;
    s->maxValue = 20;
    s->wholeNumbers = false;
    s->SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(s->value(), 5);
}

TEST_F(WidgetsTest, SliderReportsOnlyRealChanges) {
    auto* s = Make("slider")->Add<Slider>();
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(0.5f);
    s->SetValue(0.5f);
    s->SetValue(3);
    s->SetValue(4); // still clamped to 1
    s->SetValueWithoutNotify(0.2f);
    // A change is judged after clamping. The second 0.5 is no change, 3 is reported as 1, and 4
    // ends at the same 1. The silent set at the end changes the value but is not reported.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1}));
    EXPECT_FLOAT_EQ(s->value(), 0.2f);
}

TEST_F(WidgetsTest, SliderPlacesFillAndHandleAlongItsDirection) {
    struct Case {
        Slider::Direction dir;
        // Expected anchors at a value of 0.25. Along the slide axis the fill covers a quarter from
        // its starting end and the handle sits at a point: 0.25, or 1 - 0.25 = 0.75 for the two
        // reversed directions. Across the axis the fill spans the full width and the handle stays
        // at 0.5.
        Vec2 fillMin, fillMax, handle;
    };
    std::vector<Case> cases = {
        {Slider::Direction::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0.5f}},
        {Slider::Direction::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0.5f}},
        {Slider::Direction::BottomToTop, {0, 0}, {1, 0.25f}, {0.5f, 0.25f}},
        {Slider::Direction::TopToBottom, {0, 0.75f}, {1, 1}, {0.5f, 0.75f}},
    };
    for (auto& c : cases) {
        SceneObject* obj = Make("slider", {200, 20});
        SceneObject* fill = Make("Fill", {0, 0}, obj);
        fill->Transform().SetAnchorMin({0, 0});
        fill->Transform().SetAnchorMax({1, 1});
        SceneObject* handle = Make("Handle", {20, 20}, obj);
        auto* s = obj->Add<Slider>();
        s->direction = c.dir;
        s->fillRect = fill;
        s->handleRect = handle;
        // Set after the direction and both rects, as this call moves the visuals at once and no
        // frame runs here.
        s->SetValue(0.25f);
        int dir = static_cast<int>(c.dir);
        EXPECT_EQ(fill->Transform().AnchorMin(), c.fillMin) << dir;
        EXPECT_EQ(fill->Transform().AnchorMax(), c.fillMax) << dir;
        EXPECT_EQ(handle->Transform().AnchorMin(), c.handle) << dir;
        EXPECT_EQ(handle->Transform().AnchorMax(), c.handle) << dir;
    }
}

TEST_F(WidgetsTest, SliderVisualsFollowARangeChangeOnTheNextFrame) {
    SceneObject* obj = Make("slider", {200, 20});
    SceneObject* handle = Make("Handle", {20, 20}, obj);
    auto* s = obj->Add<Slider>();
    s->handleRect = handle;
    s->maxValue = 10;
    s->SetValue(5);
    EXPECT_FLOAT_EQ(handle->Transform().AnchorMin().x, 0.5f);
    // Changing the limit is a plain field write, so the handle moves in the next frame update: the
    // value stays 5 and its place goes from 5 / 10 to 5 / 20.
    s->maxValue = 20;
    rt.Frame(0.016f);
    EXPECT_FLOAT_EQ(handle->Transform().AnchorMin().x, 0.25f);
}

TEST_F(WidgetsTest, SliderTakesItsValueFromThePointer) {
    // A root rect 200 wide centred on the origin; without a canvas screen points are world points.
    SceneObject* obj = Make("slider", {200, 20});
    auto* s = obj->Add<Slider>();
    PointerEventData e;
    // The left edge is at -100, so the value is (50 + 100) / 200 = 0.75. Further down, -150 lies
    // beyond that edge and gives 0, and the y of 3 has no effect on a horizontal slider.
    e.position = {50, 0};
    s->OnPointerDown(e);
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    e.position = {-150, 3};
    s->OnDrag(e);
    EXPECT_FLOAT_EQ(s->value(), 0);
    s->direction = Slider::Direction::RightToLeft;
    e.position = {50, 0};
    s->OnDrag(e);
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    s->interactable = false;
    // With the direction reversed this point would mean 1, so the unchanged 0.25 shows that the
    // drag was refused.
    e.position = {-100, 0};
    s->OnDrag(e);
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
}

TEST_F(WidgetsTest, SliderHandleGrabbedOffCentreDoesNotJump) {
    SceneObject* obj = Make("slider", {200, 20});
    SceneObject* area = Make("Handle Slide Area", {0, 0}, obj);
    area->Transform().SetAnchorMin({0, 0});
    area->Transform().SetAnchorMax({1, 1});
    SceneObject* handle = Make("Handle", {20, 20}, area);
    auto* s = obj->Add<Slider>();
    s->handleRect = handle;
    s->SetValue(0.5f); // handle centred on x = 0
    PointerEventData e;
    // Within the handle, which spans -10..10, but 6 away from its centre. The slider has to
    // remember this grip offset, or the press alone would move the value to 0.53.
    e.position = {6, 0};
    s->OnPointerDown(e);
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    // Less the grip offset of 6 the handle's centre goes to 50, and (50 + 100) / 200 = 0.75.
    e.position = {56, 0};
    s->OnDrag(e);
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
}

TEST_F(WidgetsTest, ScrollbarSnapsToStepsAndSizesItsHandle) {
    SceneObject* obj = Make("bar", {20, 400});
    SceneObject* area = Make("Sliding Area", {0, 0}, obj);
    area->Transform().SetAnchorMin({0, 0});
    area->Transform().SetAnchorMax({1, 1});
    SceneObject* handle = Make("Handle", {0, 0}, area);
    auto* bar = obj->Add<Scrollbar>();
    bar->direction = Scrollbar::Direction::BottomToTop;
    bar->handleRect = handle;
    bar->size = 0.25f;
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.6 snaps to 0.5. The handle takes a quarter
    // of the track and the value moves it over the other three quarters: it starts at 0.5 * 0.75 =
    // 0.375 and ends at 0.625.
    bar->numberOfSteps = 5;
    std::vector<float> seen;
    bar->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    bar->SetValue(0.6f);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_FLOAT_EQ(handle->Transform().AnchorMin().y, 0.375f);
    EXPECT_FLOAT_EQ(handle->Transform().AnchorMax().y, 0.625f);
    bar->SetValue(0.55f); // same step: no change
    EXPECT_EQ(seen, (std::vector<float>{0.5f}));

    // Dragging the handle by a quarter of the free track moves the value by a quarter.
    bar->numberOfSteps = 0;
    // Without steps the value is no longer snapped, and at 0 the handle covers the lowest quarter
    // of the 400 high track.
    bar->SetValue(0);
    PointerEventData e;
    e.pressPosition = {0, -150}; // inside the handle (y -200..-100)
    e.position = e.pressPosition;
    bar->OnBeginDrag(e);
    // The pointer has moved up by 75. The free track is 400 - 100 = 300, so the value rises by 75
    // / 300 = 0.25.
    e.position = {0, -75};
    bar->OnDrag(e);
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
}

// ---- InputField ----

TEST_F(WidgetsTest, InputFieldFiltersTextByContentType) {
    using CT = InputField::ContentType;
    struct Case {
        CT type;
        std::string in, out;
    };
    // Characters are judged by what was accepted before them: a minus counts only at the start of
    // a number, a decimal keeps its first point, and an address keeps one @ and no double dots.
    // Pin refuses the minus even at the start. Names get a capital at the start of each word and
    // lower case after it, lose leading and doubled spaces, and let multi-byte text through
    // unchanged.
    std::vector<Case> cases = {
        {CT::Standard, "Hello 123!", "Hello 123!"},
        {CT::Standard, "two\nlines\r", "twolines"},
        {CT::IntegerNumber, "-12-3a4", "-1234"},
        {CT::IntegerNumber, "1-2", "12"},
        {CT::DecimalNumber, "-3.14.15", "-3.1415"},
        {CT::DecimalNumber, "1,5", "15"},
        {CT::Pin, "-12ab34", "1234"},
        {CT::Alphanumeric, "ab_c 12!\xC3\xA9", "abc12"},
        {CT::Name, "john  o'neil smith", "John O'neil Smith"},
        {CT::Name, "ANNA", "Anna"},
        {CT::Name, " 1x", "X"},
        {CT::Name, "a''b", "A'b"},
        {CT::Name, "\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},
        {CT::EmailAddress, "a..b@@c.d e", "a.b@c.de"},
        {CT::EmailAddress, "x+y_z@mail.cn", "x+y_z@mail.cn"},
        {CT::Password, "pw 1", "pw 1"},
    };
    auto* f = Make("field")->Add<InputField>();
    for (auto& c : cases) {
        // The filter is applied when text is set, so the type must be changed first.
        f->contentType = c.type;
        f->SetText(c.in);
        EXPECT_EQ(f->text(), c.out) << static_cast<int>(c.type) << " '" << c.in << "'";
    }
}

TEST_F(WidgetsTest, InputFieldCharacterLimitCountsCharacters) {
    using CT = InputField::ContentType;
    struct Case {
        CT type;
        // Counts accepted characters, not bytes, and 0 means no limit. Cutting the multi-byte row
        // at three bytes would leave just one character instead of three.
        int limit;
        std::string in, out;
    };
    std::vector<Case> cases = {
        {CT::Standard, 3, "abcdef", "abc"},
        {CT::Standard, 0, "abcdef", "abcdef"},
        // Three characters of three bytes each.
        {CT::Standard, 3, "\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0\xE6\x9D\x8E",
         "\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0"},
        // Refused characters do not use up the limit.
        {CT::IntegerNumber, 3, "1a2b3c4", "123"},
    };
    auto* f = Make("field")->Add<InputField>();
    for (auto& c : cases) {
        f->contentType = c.type;
        f->characterLimit = c.limit;
        f->SetText(c.in);
        EXPECT_EQ(f->text(), c.out) << c.limit << " '" << c.in << "'";
    }
}

TEST_F(WidgetsTest, InputFieldTypingAppendsThroughTheFilters) {
    auto* f = Make("field")->Add<InputField>();
    std::vector<std::string> changes;
    f->onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
    f->contentType = InputField::ContentType::IntegerNumber;
    f->characterLimit = 5;
    f->SetText("12");
    // From the start "12" the accepted characters are 3, 4 and 5. The minus and the x are refused
    // without ending the input.
    f->Type("-3x45678"); // '-' is no longer at the start; the limit stops at five characters
    EXPECT_EQ(f->text(), "12345");
    f->Type("9");
    f->Backspace();
    EXPECT_EQ(f->text(), "1234");
    // Read-only and not interactable are tried one after the other, with the first reset in
    // between, so that each has to block the edit by itself.
    f->readOnly = true;
    f->Type("5");
    f->Backspace();
    f->readOnly = false;
    f->interactable = false;
    f->Type("5");
    EXPECT_EQ(f->text(), "1234");
    // A call to Type reports once with the final text, not once for each character. The refused 9
    // and the blocked edits report nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"12", "12345", "1234"}));
}

TEST_F(WidgetsTest, InputFieldKeepsLabelAndPlaceholderInStep) {
    SceneObject* obj = Make("field");
    auto* label = Make("Text", {100, 30}, obj)->Add<Text>();
    auto* hint = Make("Placeholder", {100, 30}, obj)->Add<Text>();
    auto* f = obj->Add<InputField>();
    f->textComponent = label;
    f->placeholder = hint;
    f->contentType = InputField::ContentType::Password;
    // One three-byte character, a space and two letters: the mask has one star for each of the
    // four characters, not for each of the six bytes.
    f->SetText("\xE5\xAF\x86 pw");
    EXPECT_EQ(label->text, "****");
    // The placeholder is hidden by disabling its component, while its object stays as it is. It
    // returns as soon as the text is empty.
    EXPECT_FALSE(hint->Enabled());
    f->SetText("");
    EXPECT_EQ(label->text, "");
    EXPECT_TRUE(hint->Enabled());
    f->contentType = InputField::ContentType::Standard;
    f->Type("ok");
    EXPECT_EQ(label->text, "ok");
}

TEST_F(WidgetsTest, InputFieldFocusAndEndEdit) {
    auto* f = Make("field")->Add<InputField>();
    std::vector<std::string> ended;
    f->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
    // The single entry expected further down also proves that this call reported nothing.
    f->DeactivateInputField(); // not focused: nothing ends
    PointerEventData e;
    f->OnPointerClick(e);
    EXPECT_TRUE(f->isFocused());
    f->Type("hi");
    BaseEventData b;
    // Losing the selection ends the edit just as leaving the field would: the focus goes and the
    // final text is reported once.
    f->OnDeselect(b);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"hi"}));
    f->interactable = false;
    f->ActivateInputField();
    EXPECT_FALSE(f->isFocused());
}

// ---- Text and Image ----

TEST_F(WidgetsTest, TextKeepsRichTextVerbatimAndStripsItForReading) {
    struct Case {
        std::string text, plain;
    };
    // Just complete tags of a known kind are removed. An unknown tag, an empty colour value, a tag
    // without its closing bracket and loose angle brackets are ordinary text and stay.
    std::vector<Case> cases = {
        {"<color=#FF0000>Red</color> and <b>bold</b>", "Red and bold"},
        {"<size=40><i>Big</i></size>", "Big"},
        {"<color=red>\xE7\x99\xBB\xE5\xBD\x95</color>", "\xE7\x99\xBB\xE5\xBD\x95"},
        {"a < b > c", "a < b > c"},
        {"<u>under</u>", "<u>under</u>"},
        {"<color=>x", "<color=>x"},
        {"<size=12 unclosed", "<size=12 unclosed"},
    };
    auto* t = Make("label")->Add<Text>();
    for (auto& c : cases) {
        t->text = c.text;
        EXPECT_EQ(t->text, c.text);
        EXPECT_EQ(t->PlainText(), c.plain) << c.text;
    }
    // With rich text off, even a valid tag is part of what is read.
    t->supportRichText = false;
    t->text = "<b>shown as typed</b>";
    EXPECT_EQ(t->PlainText(), "<b>shown as typed</b>");
}

TEST_F(WidgetsTest, ImageFillAmountIsClamped) {
    auto* img = Make("img")->Add<Image>();
    // Values between 0 and 1 are kept as they are, and those outside end at the nearer limit.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.4f, 0.4f}, {1.5f, 1}, {-0.2f, 0}}) {
        img->SetFillAmount(in);
        EXPECT_FLOAT_EQ(img->fillAmount(), out) << in;
    }
}

TEST_F(WidgetsTest, ImageNativeSizeUsesTheActiveSprite) {
    SceneObject* parent = Make("parent", {400, 400});
    SceneObject* obj = Make("img", {0, 0}, parent);
    // Stretched anchors make the size follow the parent. Writing 80 x 90 as the size delta alone
    // would then give 480 x 490, so the native size has to take the anchors into account.
    obj->Transform().SetAnchorMin({0, 0});
    obj->Transform().SetAnchorMax({1, 1});
    auto* img = obj->Add<Image>();
    img->SetNativeSize();
    EXPECT_EQ(obj->Transform().Size(), (Vec2{400, 400})) << "no sprite: unchanged";
    img->sprite = std::make_shared<Sprite>(Sprite{"cat/cat_01", "cat_01", {64, 32}});
    img->overrideSprite = std::make_shared<Sprite>(Sprite{"cat/cat_02", "cat_02", {80, 90}});
    EXPECT_EQ(img->activeSprite(), img->overrideSprite);
    img->SetNativeSize();
    EXPECT_EQ(obj->Transform().Size(), (Vec2{80, 90}));
    // Without an override the active sprite is the image's own again, and its 64 x 32 applies.
    img->overrideSprite = nullptr;
    img->SetNativeSize();
    EXPECT_EQ(obj->Transform().Size(), (Vec2{64, 32}));
}

// ---- Masks, material values, safe area ----

TEST_F(WidgetsTest, PointsOutsideAnEnclosingMaskAreNotVisible) {
    SceneObject* outer = Make("outer", {100, 100}); // -50..50
    outer->Add<Mask>();
    SceneObject* inner = Make("inner", {100, 100}, outer);
    inner->Transform().SetAnchoredPosition({40, 0}); // -10..90 on x
    auto* clip = inner->Add<RectMask2D>();
    // The first component is the left side. With the inner rect starting at -10, the visible range
    // on x is where both masks overlap, 0..50.
    clip->padding = Vec4{10, 0, 0, 0}; // clip rect starts at x = 0
    SceneObject* item = Make("item", {300, 300}, inner);
    struct Case {
        Vec2 point;
        bool visible;
    };
    std::vector<Case> cases = {
        {{20, 0}, true},   // inside both
        {{70, 0}, false},  // inside the inner mask only
        {{-5, 0}, false},  // inside the outer mask, in the inner one's padding
        {{-40, 0}, false}, // inside the outer mask only
        {{200, 0}, false}, // inside the item only
    };
    for (auto& c : cases) EXPECT_EQ(Mask::IsPointVisible(*item, c.point, nullptr), c.visible) << c.point.x;
    // With both masks off, a point is visible even at x = 200, beyond the item's own right edge at
    // 190: the query asks the enclosing masks and not the item's rect.
    outer->Get<Mask>()->SetEnabled(false);
    clip->SetEnabled(false);
    EXPECT_TRUE(Mask::IsPointVisible(*item, {200, 0}, nullptr));
}

TEST_F(WidgetsTest, MaterialPropertyBagCountsEveryWrite) {
    auto* bag = Make("fx")->Add<MaterialPropertyBag>();
    EXPECT_FALSE(bag->HasFloat("_Radius"));
    EXPECT_FLOAT_EQ(bag->GetFloat("_Radius", 7), 7);
    bag->SetFloat("_Radius", 0.5f);
    // Writing the same value again still counts, so the total is two float writes and one vector
    // write.
    bag->SetFloat("_Radius", 0.5f);
    bag->SetVector("_Center", Vec4{1, 2, 3, 4});
    EXPECT_EQ(bag->writeCount(), 3u);
    EXPECT_FLOAT_EQ(bag->GetFloat("_Radius"), 0.5f);
    EXPECT_EQ(bag->GetVector("_Center"), (Vec4{1, 2, 3, 4}));
    // Floats and vectors are looked up separately, so a name set as a float is not found as a
    // vector.
    EXPECT_FALSE(bag->HasVector("_Radius"));
}

TEST_F(WidgetsTest, SafeAreaFitsTheScreenSafeRectAndFollowsChanges) {
    Screen& screen = rt.GetScreen();
    // Given as x, y, width and height in pixels, and set before the component is added because the
    // anchors are checked right after that. The top anchor is (67 + 1200) / 1334.
    screen.safeArea = Rect{0, 67, 750, 1200};
    SceneObject* obj = Make("panel");
    obj->Add<SafeArea>();
    EXPECT_EQ(obj->Transform().AnchorMin(), (Vec2{0, 67.0f / 1334}));
    EXPECT_EQ(obj->Transform().AnchorMax(), (Vec2{1, 1267.0f / 1334}));
    screen.SetSize(1000, 2000);
    // The anchors follow from the new size: 100 / 1000 = 0.1 on the left and (100 + 800) / 1000 =
    // 0.9 on the right. Two frames run before the check, so the test does not insist on the first
    // one picking up the change.
    screen.safeArea = Rect{100, 0, 800, 2000};
    rt.Frame(0.016f);
    rt.Frame(0.016f);
    EXPECT_EQ(obj->Transform().AnchorMin(), (Vec2{0.1f, 0}));
    EXPECT_EQ(obj->Transform().AnchorMax(), (Vec2{0.9f, 1}));
}

} // namespace
