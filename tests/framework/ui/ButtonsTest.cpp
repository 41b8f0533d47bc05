// Screen buttons (UIEvent), click binding through views and ButtonClickHelper, and the event-trigger
// listener, driven through the real event system on an overlay canvas.
#include "framework/FrameworkComponents.h"
#include "framework/ui/BaseViewUI.h"
#include "framework/ui/ButtonClickHelper.h"
#include "framework/ui/ClickSound.h"
#include "framework/ui/EventTriggerListener.h"
#include "framework/ui/UIEvent.h"

#include "support/RuntimeFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/input/InputDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using engine::SceneObject;
using engine::Vec3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The folders are created first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete when the function returns.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A canvas with 100 x 100 image objects; resources from a small folder of the test's own that lists the
// click sound; the click-sound sink records the path of every clip it gets.
class ButtonsTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RegisterFrameworkComponents();
        std::filesystem::path root = DataPath() / "resources";
        WriteFile(root / "audio.json", R"({ "music/通用按钮点击音效": { "length": 0.3 } })");
        // Both flags are the opposite of what the plain template ends up with, so a value that was
        // not read from the file shows up in the test.
        WriteFile(root / "templates/Buttons/Configured.json", R"({
            "components": [ { "type": "engine::Image" },
                            { "type": "UIEvent", "IsAutoScale": false, "interactable": false,
                              "transition": "ColorTint" } ] })");
        WriteFile(root / "templates/Buttons/Plain.json",
                  R"({ "components": [ { "type": "engine::Image" }, { "type": "UIEvent" } ] })");
        rt().GetResources().SetRoot(root);
        // A missing clip is recorded as "<null>" and not dereferenced, so it appears as a wrong
        // path in the comparison.
        ClickSound::SetSink(
            [this](engine::AudioClipPtr clip) { played.push_back(clip ? clip->path : "<null>"); });
        canvas = rt().GetScene().CreateObject("Canvas");
        canvas->Add<engine::Canvas>();
    }
    void TearDown() override {
        // The sink holds a lambda that captured this fixture and is set through a static call, so
        // it must be removed before the fixture is destroyed.
        ClickSound::SetSink({});
        RuntimeFixture::TearDown();
    }

    // Without a position, objects made here land on the same spot and overlap. Tests that need two
    // separate targets pass positions or move one of them.
    SceneObject* MakeImage(const std::string& name, engine::Vec2 pos = {0, 0}) {
        SceneObject* o = rt().GetScene().CreateObject(name, canvas);
        o->Transform().SetSizeDelta({100, 100});
        o->Transform().SetAnchoredPosition(pos);
        o->Add<engine::Image>();
        return o;
    }

    // Handler that records "<object name>:<int argument>" ("-" for no argument).
    UIEvent::EventDelegate Recorder(const std::string& tag) {
        // The handler expects an int or nothing; any other argument type makes any_cast throw. For
        // example, tag "h" on object "Ok" with argument 7 records "h:Ok:7".
        return [this, tag](SceneObject* go, const std::any& arg) {
            std::string a = arg.has_value() ? std::to_string(std::any_cast<int>(arg)) : "-";
            calls.push_back(tag + ":" + (go ? go->Name() : "null") + ":" + a);
        };
    }

    const std::string clickPath{UIEvent::ClickSoundPath};
    SceneObject* canvas = nullptr;
    engine::InputDriver input{rt()};
    std::vector<std::string> calls;
    std::vector<std::string> played;
};

// The second AddClick reuses the button component and takes over both handler and argument, so
// each tap records the value 2 and nothing from "first".
TEST_F(ButtonsTest, AddClickReplacesTheHandlerAndEveryTapPlaysTheClickSound) {
    SceneObject* viewObject = rt().GetScene().CreateObject("View", canvas);
    BaseViewUI* view = viewObject->Add<BaseViewUI>();
    SceneObject* btn = MakeImage("Ok");

    view->AddClick(btn, Recorder("first"), 1);
    view->AddClick(btn, Recorder("second"), 2, "ignored");
    ASSERT_EQ(btn->GetAll<UIEvent>().size(), 1u);
    // The name is stored on the button but does not choose the sound: both taps below play the
    // standard click path.
    EXPECT_EQ(btn->Get<UIEvent>()->audio, "ignored");

    ASSERT_TRUE(input.Tap(*btn));
    ASSERT_TRUE(input.Tap(*btn));
    EXPECT_THAT(calls, ElementsAre("second:Ok:2", "second:Ok:2"));
    EXPECT_THAT(played, ElementsAre(clickPath, clickPath));
}

// The sound does not depend on the button being interactable; only the handler does.
TEST_F(ButtonsTest, ANonInteractableTapCallsNothingButStillPlaysTheSound) {
    SceneObject* btn = MakeImage("Ok");
    // The second argument is kept by the button and handed to the handler on each click, hence the
    // 7 in the record below.
    UIEvent* button = UIEvent::GetButton(btn, 7);
    button->OnClick = Recorder("h");
    // Mind the sense of the parameter: false makes the button non-interactable, and true makes it
    // interactable again.
    button->SetDisable(false);

    ASSERT_TRUE(input.Tap(*btn));
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_THAT(played, ElementsAre(clickPath));

    button->SetDisable(true);
    ASSERT_TRUE(input.Tap(*btn));
    EXPECT_THAT(calls, ElementsAre("h:Ok:7"));
}

// An empty sink is a valid state. The tap still reaches the handler, and the log stays free of
// warnings and errors.
TEST_F(ButtonsTest, WithoutASinkATapOnlyCallsTheHandler) {
    ClickSound::SetSink({});
    SceneObject* btn = MakeImage("Ok");
    UIEvent::GetButton(btn)->OnClick = Recorder("h");

    ASSERT_TRUE(input.Tap(*btn));
    EXPECT_THAT(calls, ElementsAre("h:Ok:-"));
    EXPECT_EQ(log().Count(engine::LogType::Warning), 0u);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

// The scales are absolute, not relative to the starting one: from 1.25 a press gives 0.9, not
// 1.125, and a release gives 1.0. Starting at 1.25 also tells an untouched button from one that
// was reset to 1.
TEST_F(ButtonsTest, PressScalesOnlyAnInteractableAutoScalingButton) {
    struct Case {
        const char* name;
        bool autoScale;
        bool interactable;
        float afterDown;
        float afterUp;
    };
    const Case cases[] = {
        {"auto-scaling", true, true, 0.9f, 1.0f},
        {"auto-scale off", false, true, 1.25f, 1.25f},
        {"not interactable", true, false, 1.25f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* btn = MakeImage(c.name);
        btn->Transform().SetLocalScale({1.25f, 1.25f, 1.25f});
        UIEvent* button = UIEvent::GetButton(btn);
        button->IsAutoScale = c.autoScale;
        // Passes the wanted interactable state directly, without negating it, in spite of the
        // method's name.
        button->SetDisable(c.interactable);

        ASSERT_TRUE(input.Down(*btn));
        EXPECT_EQ(btn->Transform().LocalScale(), (Vec3{c.afterDown, c.afterDown, c.afterDown}));
        input.Up(*btn);
        EXPECT_EQ(btn->Transform().LocalScale(), (Vec3{c.afterUp, c.afterUp, c.afterUp}));
        // The next case puts its button on the same spot, so the old one must not stay there to
        // catch the press.
        rt().GetScene().Destroy(btn);
    }
}

// The press has already shrunk the button when its state changes, so the scale must come back even
// if the new state would no longer allow scaling.
TEST_F(ButtonsTest, AButtonChangedWhilePressedGetsItsScaleBack) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&, UIEvent&)> duringPress;
        std::vector<std::string> expectedCalls;
        std::size_t sounds;
    };
    // Handler and sound are decided separately from the scale. Without interactability there is a
    // sound but no call, with auto-scale off there are both, and a deactivated button gives
    // neither.
    const Case cases[] = {
        {"made non-interactable", [](SceneObject&, UIEvent& b) { b.SetDisable(false); }, {}, 1},
        {"auto-scale switched off", [](SceneObject&, UIEvent& b) { b.IsAutoScale = false; }, {"h:Btn:-"}, 1},
        // The release never reaches a deactivated button.
        {"deactivated", [](SceneObject& o, UIEvent&) { o.SetActive(false); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        played.clear();
        SceneObject* btn = MakeImage("Btn");
        UIEvent* button = UIEvent::GetButton(btn);
        button->OnClick = Recorder("h");

        ASSERT_TRUE(input.Down(*btn));
        // Confirms that the press did shrink the button; otherwise the final check for 1 would
        // pass without any restoring.
        ASSERT_EQ(btn->Transform().LocalScale().x, 0.9f);
        c.duringPress(*btn, *button);
        input.Up(*btn);
        EXPECT_EQ(btn->Transform().LocalScale(), (Vec3{1, 1, 1}));
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(played.size(), c.sounds);
        rt().GetScene().Destroy(btn);
    }
}

// The flags come from the template when given and are true when left out. The transition is the
// exception: it ends up as None whatever the template asks for.
TEST_F(ButtonsTest, TemplateSettingsAreReadAndTheTransitionIsAlwaysNone) {
    SceneObject* configured = rt().GetResources().Instantiate("Buttons/Configured", canvas);
    SceneObject* plain = rt().GetResources().Instantiate("Buttons/Plain", canvas);
    ASSERT_NE(configured, nullptr);
    ASSERT_NE(plain, nullptr);
    UIEvent* c = configured->Get<UIEvent>();
    UIEvent* p = plain->Get<UIEvent>();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(c->IsAutoScale);
    EXPECT_FALSE(c->interactable);
    // The template asked for ColorTint, so None here shows that the setting was overridden and not
    // just left at a default.
    EXPECT_EQ(c->transition, engine::Selectable::Transition::None);
    EXPECT_TRUE(p->IsAutoScale);
    EXPECT_TRUE(p->interactable);
    EXPECT_EQ(p->transition, engine::Selectable::Transition::None);
    // A button added from code, without any template, gets the same transition.
    EXPECT_EQ(UIEvent::GetButton(MakeImage("Added"))->transition, engine::Selectable::Transition::None);
}

// A clone carries over plain settings but neither the handler nor the argument 3, so its user has
// to attach both again.
TEST_F(ButtonsTest, ACopiedButtonKeepsItsSettingsButNotTheOriginalsHandler) {
    SceneObject* btn = MakeImage("Btn");
    UIEvent* button = UIEvent::GetButton(btn, 3);
    button->OnClick = Recorder("original");
    button->IsAutoScale = false;

    SceneObject* copy = rt().GetScene().Clone(*btn, canvas);
    // Moves the copy 300 units away. Both are 100 units high, so they no longer overlap and the
    // tap can only hit the copy.
    copy->Transform().SetAnchoredPosition({0, 300});
    ASSERT_TRUE(input.Tap(*copy));
    EXPECT_THAT(calls, IsEmpty());
    // The original was set to false while a new button starts with true, so false here must have
    // been copied.
    EXPECT_FALSE(copy->Get<UIEvent>()->IsAutoScale);
    EXPECT_FALSE(copy->Get<UIEvent>()->args.has_value());
}

// Unlike AddClick on a view, these callbacks pile up on one listener component and run in the
// order they were added, with a repeated tag running twice. No click sound is played, even when a
// button component is present.
TEST_F(ButtonsTest, AddClickEventChainsCallbacksInOrderAndPlaysNoSound) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> extra;
    };
    const Case cases[] = {
        {"plain image", [](SceneObject&) {}},
        // A button component that is switched off does not stop the listener.
        {"disabled button", [](SceneObject& o) { UIEvent::GetButton(&o)->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        SceneObject* target = MakeImage("Target");
        c.extra(*target);
        auto record = [this](const char* tag) {
            return [this, tag](SceneObject* go) { calls.push_back(std::string(tag) + ":" + go->Name()); };
        };
        ButtonClickHelper::AddClickEvent(target, record("a"));
        ButtonClickHelper::AddClickEvent(target, record("b"));
        ButtonClickHelper::AddClickEvent(target, record("a"));
        ASSERT_EQ(target->GetAll<EventTriggerListener>().size(), 1u);

        ASSERT_TRUE(input.Tap(*target));
        EXPECT_THAT(calls, ElementsAre("a:Target", "b:Target", "a:Target"));
        EXPECT_THAT(played, IsEmpty());

        // Plain assignment replaces the whole chain.
        calls.clear();
        // Going through the listener's own field drops the three chained callbacks, so only the
        // new one is recorded.
        EventTriggerListener::Get(target)->onClick = record("only");
        ASSERT_TRUE(input.Tap(*target));
        EXPECT_THAT(calls, ElementsAre("only:Target"));
        rt().GetScene().Destroy(target);
    }
}

// Records the full order of callbacks for a tap and for a drag. The objects are 400 units apart
// and 100 wide, so the drag really leaves A.
TEST_F(ButtonsTest, ListenerTurnsEachEventIntoItsOwnCallback) {
    SceneObject* a = MakeImage("A", {-200, 0});
    SceneObject* b = MakeImage("B", {200, 0});
    EventTriggerListener* l = EventTriggerListener::Get(a);
    // Get returns the existing listener on a second call and does not add another, so callbacks
    // set through either pointer end up in the same place.
    ASSERT_EQ(EventTriggerListener::Get(a), l);
    auto v = [this](const char* tag) {
        return [this, tag](SceneObject* go) { calls.push_back(std::string(tag) + ":" + go->Name()); };
    };
    // Adds ":moved" only if the press x is non-zero and the current x differs from it. Event data
    // with an unset press position would lack the suffix and fail the comparison.
    auto d = [this](const char* tag) {
        return [this, tag](SceneObject* go, engine::PointerEventData& e) {
            // The event data handed on is the event system's own: it knows the press position.
            bool fromPress = e.pressPosition.x != 0 && e.position.x != e.pressPosition.x;
            calls.push_back(std::string(tag) + ":" + go->Name() + (fromPress ? ":moved" : ""));
        };
    };
    l->onClick = v("click");
    l->onDown = v("down");
    l->onUp = v("up");
    l->onEnter = v("enter");
    l->onExit = v("exit");
    l->onSelect = v("select");
    l->onUpdateSelect = v("updateSelect");
    l->onBeginDrag = d("beginDrag");
    l->onDrag = d("drag");
    l->onDragEnd = d("dragEnd");

    ASSERT_TRUE(input.Tap(*a));
    EXPECT_THAT(calls,
                ElementsAre("select:A", "enter:A", "down:A", "updateSelect:A", "up:A", "click:A", "exit:A"));

    // The tap left A selected. Clearing the selection lets the drag raise "select:A" again, which
    // the expected list below starts with.
    rt().Events().SetSelectedGameObject(nullptr);
    calls.clear();
    ASSERT_TRUE(input.Drag(*a, *b, 3));
    // The selection update runs every frame; the rest is the gesture itself (no click after a drag).
    std::erase(calls, "updateSelect:A");
    // The pointer has left A before the drag begins, yet A keeps receiving the drag callbacks. The
    // 3 steps give three "drag" entries, and "up" comes before "dragEnd".
    EXPECT_THAT(calls,
                ElementsAre("select:A", "enter:A", "down:A", "exit:A", "beginDrag:A:moved", "drag:A:moved",
                            "drag:A:moved", "drag:A:moved", "up:A", "dragEnd:A:moved"));
}

TEST(EventTriggerListenerChain, AssignReplacesAppendAddsAndChangesDuringACallWaitForTheNext) {
    EventTriggerListener::Chain<EventTriggerListener::VoidDelegate> chain;
    std::vector<std::string> calls;
    auto rec = [&](std::string tag) { return [&calls, tag](SceneObject*) { calls.push_back(tag); }; };

    EXPECT_FALSE(chain);
    // Calling an empty chain does nothing, so callers need no check first. The null object is
    // simply passed on to the callables, and those used here ignore it.
    chain(nullptr); // empty: nothing to call
    chain += rec("a");
    chain += EventTriggerListener::VoidDelegate{}; // an empty callable is not added
    chain += rec("b");
    // Three appends, but the empty callable was left out, so the count is 2.
    EXPECT_EQ(chain.Count(), 2u);
    chain(nullptr);
    EXPECT_THAT(calls, ElementsAre("a", "b"));

    calls.clear();
    // The callable replaces the chain that holds it and then goes on using its captures, so the
    // chain must keep it alive until it returns. The running call records only "c". Afterwards
    // "late" has been wiped by the null assignment, and the next call finds just "next".
    chain = [&](SceneObject*) {
        calls.push_back("c");
        chain += rec("late"); // runs from the next call on
        chain = nullptr;      // ... but the chain is emptied right after
        chain += rec("next");
    };
    chain(nullptr);
    EXPECT_THAT(calls, ElementsAre("c"));
    calls.clear();
    chain(nullptr);
    EXPECT_THAT(calls, ElementsAre("next"));
}

} // namespace
