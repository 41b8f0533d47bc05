/*
 * Drives pointer and key input through a runtime and checks which object is hit, which handlers
 * run and in what order. Small probe components append "object:event" strings through one global
 * pointer to the fixture's trace, so events from a second, local runtime land there too. A test
 * builds a canvas with rects, sends gestures through the input driver or queues them on the event
 * system, then takes the trace, which empties it, and compares it. The driver runs the frame that
 * delivers its input itself, while events queued directly wait until the test runs one. Order
 * within a trace is part of what is checked.
 */
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/input/InputDriver.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;
using ::testing::ElementsAre;
using Trace = std::vector<std::string>;

namespace {

// Where the probes write. Components are created through Add without arguments, so they reach the
// trace through this global. Null outside SetUp and TearDown, and recording is then skipped.
Trace* gTrace = nullptr;

// A raycast target without handlers.
class Box : public Graphic {
    ENGINE_COMPONENT(Box)
};

// Base of the handler probes: records "object:event" and runs an optional hook.
class Recorder : public Component {
  public:
    // Optional and called after the event is recorded. The event pointer is null for the selection
    // events, so a hook on a Selectee must not read it.
    std::function<void(const std::string& event, PointerEventData* e)> hook;

  protected:
    // Records first and calls the hook last, because hooks in the tests throw or destroy the
    // owning object. The event is then already in the trace, and no member is touched once the
    // hook returns.
    void Rec(const char* event, PointerEventData* e = nullptr) {
        std::string name = Owner().Name();
        if (gTrace) gTrace->push_back(name + ":" + event);
        if (hook) hook(event, e);
    }
};

// Takes all three steps of a press, so a trace shows whether a release came with a click or
// without one.
class Clicker : public Recorder,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler {
    ENGINE_COMPONENT(Clicker)
  public:
    void OnPointerDown(PointerEventData& e) override { Rec("down", &e); }
    void OnPointerUp(PointerEventData& e) override { Rec("up", &e); }
    void OnPointerClick(PointerEventData& e) override { Rec("click", &e); }
};

// Has no down or up handler, which shows that a click is delivered to an object that handles
// nothing else of the press. It also keeps traces short where just the click matters.
class ClickOnly : public Recorder, public IPointerClickHandler {
    ENGINE_COMPONENT(ClickOnly)
  public:
    void OnPointerClick(PointerEventData& e) override { Rec("click", &e); }
};

// Records the four stages of a drag. "init" comes with the press itself, before it is known
// whether the pointer will move far enough for "begin".
class Dragger : public Recorder,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler {
    ENGINE_COMPONENT(Dragger)
  public:
    void OnInitializePotentialDrag(PointerEventData& e) override { Rec("init", &e); }
    void OnBeginDrag(PointerEventData& e) override { Rec("begin", &e); }
    void OnDrag(PointerEventData& e) override { Rec("drag", &e); }
    void OnEndDrag(PointerEventData& e) override { Rec("end", &e); }
};

class Dropper : public Recorder, public IDropHandler {
    ENGINE_COMPONENT(Dropper)
  public:
    void OnDrop(PointerEventData& e) override { Rec("drop", &e); }
};

class Hover : public Recorder, public IPointerEnterHandler, public IPointerExitHandler {
    ENGINE_COMPONENT(Hover)
  public:
    void OnPointerEnter(PointerEventData& e) override { Rec("enter", &e); }
    void OnPointerExit(PointerEventData& e) override { Rec("exit", &e); }
};

// Selection events carry no pointer data, so these calls pass none on and the hook receives null.
class Selectee : public Recorder,
                 public ISelectHandler,
                 public IDeselectHandler,
                 public IUpdateSelectedHandler {
    ENGINE_COMPONENT(Selectee)
  public:
    void OnSelect(BaseEventData&) override { Rec("select"); }
    void OnDeselect(BaseEventData&) override { Rec("deselect"); }
    void OnUpdateSelected(BaseEventData&) override { Rec("update"); }
};

class Filter : public Component, public IRaycastFilter {
    ENGINE_COMPONENT(Filter)
  public:
    // Rejects every point until a test replaces it, so adding the component is enough to block a
    // hit. The point arrives in screen pixels, not canvas units.
    std::function<bool(Vec2)> accept = [](Vec2) { return false; };
    bool IsRaycastLocationValid(Vec2 p, const Camera*) const override { return accept(p); }
};

// Reads the key and pointer states during Update, as game code would. The checks run in a fixed
// order, so "back" comes before "down-arrow" and "pressed" in a trace whatever order the input was
// queued in.
class BackPoller : public Recorder {
    ENGINE_COMPONENT(BackPoller)
  protected:
    void Update(float) override {
        if (GetRuntime().Events().BackKeyDown()) Rec("back");
        if (GetRuntime().Events().DownArrowKeyDown()) Rec("down-arrow");
        if (GetRuntime().Time().pointerDownThisFrame) Rec("pressed");
    }
};

// An overlay canvas on the 750 x 1334 reference screen: one canvas unit is one pixel and the canvas
// centre is at (375, 667).
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }

    // Returns what was recorded since the last call and empties the trace, so each expectation
    // covers just the steps after the previous one. A bare call discards events a test does not
    // care about.
    Trace Take() {
        Trace t = trace;
        trace.clear();
        return t;
    }
    Canvas* MakeCanvas(const char* name, int sortingOrder = 0) {
        Canvas* c = rt.GetScene().CreateObject(name)->Add<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    // A rect at `pos` (canvas units from the parent's centre); with a Box graphic unless `graphic` is false.
    SceneObject* Rect(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, bool graphic = true) {
        // Siblings are stacked in the order they are created: a later rect at the same place lies
        // on top of an earlier one.
        SceneObject* o = rt.GetScene().CreateObject(name, parent);
        o->Transform().SetAnchoredPosition(pos);
        o->Transform().SetSizeDelta(size);
        if (graphic) o->Add<Box>();
        return o;
    }
    // Adds the canvas centre, so {10, 10} becomes pixel {385, 677}. This holds for an overlay
    // canvas at the reference size; the camera canvas test asks the driver for positions instead.
    static Vec2 Screen(Vec2 canvasPos) { return Vec2{375, 667} + canvasPos; }
    // Names of the hit objects, topmost first, in the order the raycast returns them.
    std::vector<std::string> HitNames(Vec2 screen) {
        std::vector<std::string> names;
        for (const RaycastResult& r : rt.Events().Raycast(screen)) names.push_back(r.object->Name());
        return names;
    }

    testing_support::LogCapture log;
    // Declared before the runtime so that it is destroyed after it: members go in reverse order,
    // and components may still exist until the runtime is gone.
    Trace trace;
    Runtime rt;
    // Holds on to the runtime above, which therefore has to be declared first.
    InputDriver input{rt};
};

// Five overlapping rects on four canvases. Higher sorting order wins, and within one order the
// object later in the tree comes first.
TEST_F(InputTest, RaycastOrdersBySortingOrderThenTreeOrder) {
    Canvas* low = MakeCanvas("Low", 0);
    SceneObject* lowObj = &low->Owner();
    Rect("a1", lowObj, {0, 0}, {100, 100});
    Rect("a2", lowObj, {0, 0}, {100, 100})->Get<Box>()->SetAlpha(0); // invisible still catches rays
    SceneObject* over = Rect("Over", lowObj, {0, 0}, {300, 300}, false);
    // With the override, the nested canvas sorts by its own order, 10, and so rises above the
    // separate root canvas at 5.
    over->Add<Canvas>()->overrideSorting = true;
    over->Get<Canvas>()->sortingOrder = 10;
    Rect("n1", over, {0, 0}, {100, 100});
    SceneObject* plain = Rect("Plain", lowObj, {0, 0}, {300, 300}, false);
    plain->Add<Canvas>()->sortingOrder = 99; // nested without override: sorts with its root
    Rect("m1", plain, {0, 0}, {100, 100});
    Canvas* high = MakeCanvas("High", 5);
    Rect("b1", &high->Owner(), {0, 0}, {100, 100});

    // {10, 10} lies within all five 100 x 100 rects, so a missing name would mean a wrongly
    // dropped hit and not a miss.
    auto hits = rt.Events().Raycast(Screen({10, 10}));
    std::vector<std::pair<std::string, int>> got;
    for (auto& h : hits) got.emplace_back(h.object->Name(), h.sortingOrder);
    // m1 reports 0 and not the 99 set on its canvas, since that canvas does not override sorting.
    // It still comes before a2 and a1 because Plain was created after them.
    EXPECT_THAT(got, ElementsAre(std::pair<std::string, int>{"n1", 10}, std::pair<std::string, int>{"b1", 5},
                                 std::pair<std::string, int>{"m1", 0}, std::pair<std::string, int>{"a2", 0},
                                 std::pair<std::string, int>{"a1", 0}));
    EXPECT_EQ(hits[0].graphic.Get(), over->Find("n1")->Get<Box>());
    // 60 is past the half width of 50. Over and Plain are 300 wide and do cover the point, but
    // they have no graphic and so give no hit.
    EXPECT_TRUE(HitNames(Screen({60, 0})).empty()); // outside every 100 x 100 rect
}

// Shrinks the object to a half size of 30 and returns it so that a mask can be added in the same
// expression. {25, 25} is then inside the clip, while {40, 0} is outside it yet still within the
// leaf's half size of 50.
SceneObject* Clip(SceneObject& o) {
    o.Transform().SetSizeDelta({60, 60});
    return &o;
}

// One table of reasons why a graphic under the pointer is or is not hit. Most cases come in pairs:
// a setting that blocks the hit, and the same setting disabled or overridden.
TEST_F(InputTest, RaycastExclusions) {
    struct Case {
        const char* name;
        // Setup on the chain Canvas > Group > Inner > Leaf (a 100 x 100 graphic at the centre).
        std::function<void(SceneObject& canvas, SceneObject& group, SceneObject& inner, SceneObject& leaf)>
            setup;
        Vec2 at;
        bool hit;
    };
    using S = SceneObject&;
    // The leaf reaches 50 units each way and its edge counts as inside: {50, -50} is its corner
    // and hits, {51, 0} misses. Cases at {0, 0} are well inside, so their result comes from the
    // setup alone.
    const std::vector<Case> cases = {
        {"plain", [](S, S, S, S) {}, {0, 0}, true},
        {"on the edge", [](S, S, S, S) {}, {50, -50}, true},
        {"outside the rect", [](S, S, S, S) {}, {51, 0}, false},
        {"inactive", [](S, S, S, S l) { l.SetActive(false); }, {0, 0}, false},
        {"inactive ancestor", [](S, S g, S, S) { g.SetActive(false); }, {0, 0}, false},
        {"graphic disabled", [](S, S, S, S l) { l.Get<Box>()->SetEnabled(false); }, {0, 0}, false},
        {"not a raycast target", [](S, S, S, S l) { l.Get<Box>()->raycastTarget = false; }, {0, 0}, false},
        {"group blocks nothing",
         [](S, S g, S, S) { g.Add<CanvasGroup>()->blocksRaycasts = false; },
         {0, 0},
         false},
        {"disabled group",
         [](S, S g, S, S) {
             // The setting alone would hide the leaf from rays. Disabling the component takes the
             // setting out of effect, so the leaf is hit again.
             auto* cg = g.Add<CanvasGroup>();
             cg->blocksRaycasts = false;
             cg->SetEnabled(false);
         },
         {0, 0},
         true},
        {"inner group ignores the outer one",
         [](S, S g, S i, S) {
             // The outer group would let rays pass through the leaf. The inner group cuts the
             // search short before the outer one is asked, so the leaf is hit.
             g.Add<CanvasGroup>()->blocksRaycasts = false;
             i.Add<CanvasGroup>()->ignoreParentGroups = true;
         },
         {0, 0},
         true},
        {"transparent group still blocks",
         [](S, S g, S, S) { g.Add<CanvasGroup>()->alpha = 0; },
         {0, 0},
         true},
        {"filter on an ancestor rejects", [](S, S, S i, S) { i.Add<Filter>(); }, {0, 0}, false},
        {"filter on the canvas rejects", [](S c, S, S, S) { c.Add<Filter>(); }, {0, 0}, false},
        {"filter accepts",
         [](S, S, S, S l) { l.Add<Filter>()->accept = [](Vec2) { return true; }; },
         {0, 0},
         true},
        {"disabled filter", [](S, S, S i, S) { i.Add<Filter>()->SetEnabled(false); }, {0, 0}, true},
        {"canvas disabled", [](S c, S, S, S) { c.Get<Canvas>()->SetEnabled(false); }, {0, 0}, false},
        // Masks: Group becomes a 60 x 60 clip at the centre.
        {"inside a mask", [](S, S g, S, S) { Clip(g)->Add<Mask>(); }, {25, 25}, true},
        {"outside a mask", [](S, S g, S, S) { Clip(g)->Add<Mask>(); }, {40, 0}, false},
        {"disabled mask", [](S, S g, S, S) { Clip(g)->Add<Mask>()->SetEnabled(false); }, {40, 0}, true},
        {"outside a rect mask", [](S, S g, S, S) { Clip(g)->Add<RectMask2D>(); }, {0, -40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runtime for each case, because the setups change components and active states
        // that would leak into the next one.
        Runtime local;
        Scene& s = local.GetScene();
        SceneObject* canvas = s.CreateObject("Canvas");
        canvas->Add<Canvas>();
        SceneObject* group = s.CreateObject("Group", canvas);
        SceneObject* inner = s.CreateObject("Inner", group);
        SceneObject* leaf = s.CreateObject("Leaf", inner);
        leaf->Add<Box>();
        // Runs after the whole chain is built and before the raycast, with no frame in between, so
        // changes must take effect in the raycast without one.
        c.setup(*canvas, *group, *inner, *leaf);
        auto hits = local.Events().Raycast(Screen(c.at));
        // Leaf carries the sole graphic in the scene, so any hit at all is a hit on it.
        EXPECT_EQ(!hits.empty(), c.hit);
    }
    // Not under any canvas.
    rt.GetScene().CreateObject("Loose")->Add<Box>()->Owner().Transform().SetPosition({375, 667, 0});
    // Loose stands at exactly the point being cast, so the empty result is due to the absence of a
    // canvas and not to its position.
    EXPECT_TRUE(HitNames({375, 667}).empty());
}

// Both controls cover the same area. The press at -50 is pixel x 325, below 375, so Top's filter
// rejects it and the ray goes on to Below; the press at 50 is x 425 and stays with Top.
TEST_F(InputTest, RaycastFilterLetsThePressThroughToTheControlBelow) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    Rect("Below", canvas, {0, 0}, {200, 200})->Add<Clicker>();
    SceneObject* top = Rect("Top", canvas, {0, 0}, {200, 200});
    top->Add<Clicker>();
    // The top control is a ring: its left half lets presses through.
    top->Add<Filter>()->accept = [](Vec2 p) { return p.x >= 375; };

    input.DownAt(Screen({-50, 0}));
    input.UpAt(Screen({-50, 0}));
    EXPECT_THAT(Take(), ElementsAre("Below:down", "Below:up", "Below:click"));
    input.DownAt(Screen({50, 0}));
    input.UpAt(Screen({50, 0}));
    EXPECT_THAT(Take(), ElementsAre("Top:down", "Top:up", "Top:click"));
}

// A click goes to the object that was pressed, provided the release finds the same handler again.
// The up event goes to the pressed object wherever the release happens.
TEST_F(InputTest, ClickNeedsDownAndUpOnTheSameObject) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, Vec2>> events; // 'd'own, 'm'ove, 'u'p at canvas positions
        Trace expected;
    };
    // The child is centred 30 units above A, so its point hits Child first and the press has to
    // bubble to A. The last point, {0, 400}, has nothing under it.
    const Vec2 a{-100, 0}, b{100, 0}, child{-100, 30}, none{0, 400};
    // In "away and back" the pointer travels 200 units, far more than the drag threshold, and the
    // click still arrives: nothing here handles drags, so no drag starts that could cancel it.
    const std::vector<Case> cases = {
        {"down and up on A", {{'d', a}, {'u', a}}, {"A:down", "A:up", "A:click"}},
        {"up on B", {{'d', a}, {'u', b}}, {"A:down", "A:up"}},
        {"down on nothing", {{'d', none}, {'u', a}}, {}},
        {"away and back", {{'d', a}, {'m', b}, {'m', a}, {'u', a}}, {"A:down", "A:up", "A:click"}},
        {"press on a child bubbles to A", {{'d', child}, {'u', child}}, {"A:down", "A:up", "A:click"}},
        {"two presses",
         {{'d', a}, {'u', a}, {'d', b}, {'u', b}},
         {"A:down", "A:up", "A:click", "B:down", "B:up", "B:click"}},
    };
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* objA = Rect("A", canvas, a, {100, 100});
    objA->Add<Clicker>();
    Rect("Child", objA, {0, 30}, {40, 20});
    Rect("B", canvas, b, {100, 100})->Add<Clicker>();
    // The cases share one scene and one pointer. Each sequence ends with a release, so no press is
    // carried into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [kind, at] : c.events) {
            if (kind == 'd') input.DownAt(Screen(at));
            if (kind == 'm') input.MoveAt(Screen(at));
            if (kind == 'u') input.UpAt(Screen(at));
        }
        EXPECT_EQ(Take(), c.expected);
    }
}

// The object that handles the press and the object under the pointer differ here: Inner is hit,
// while its parent A receives the events.
TEST_F(InputTest, ClickCarriesThePointerData) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* a = Rect("A", canvas, {0, 0}, {100, 100});
    Rect("Inner", a, {0, 0}, {50, 50});
    PointerEventData seen;
    a->Add<Clicker>()->hook = [&](const std::string& ev, PointerEventData* e) {
        // Copied, because the expectations run after the event has been delivered.
        if (ev == "click") seen = *e;
    };
    input.DownAt(Screen({5, 5}));
    input.MoveAt(Screen({8, 1}));
    input.UpAt(Screen({8, 1}));
    EXPECT_EQ(seen.position, Screen({8, 1}));
    EXPECT_EQ(seen.pressPosition, Screen({5, 5}));
    // The release is at the same point as the last move, so the last step is zero, although the
    // pointer has moved by (3, -4) since the press.
    EXPECT_EQ(seen.delta, Vec2(0, 0));
    EXPECT_EQ(seen.pointerPress.Get(), a);
    EXPECT_EQ(seen.pointerCurrentRaycast.object.Get(), a->Find("Inner"));
    EXPECT_EQ(seen.clickCount, 1);
    EXPECT_FALSE(seen.dragging);
}

// The drop goes to the object under the pointer at release, the drag events to the object where
// the drag began. Both Card handlers take part: the press ends with "up" and no click, because the
// release is over Slot.
TEST_F(InputTest, DragReachesTheDropUnderThePointerAtRelease) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* card = Rect("Card", canvas, {-200, 0}, {100, 100});
    card->Add<Clicker>();
    card->Add<Dragger>();
    SceneObject* slot = Rect("Slot", canvas, {200, 0}, {100, 100});
    PointerEventData atDrop;
    slot->Add<Dropper>()->hook = [&](const std::string&, PointerEventData* e) { atDrop = *e; };
    // A second drop target away from the path; it must not appear in the trace.
    Rect("Other", canvas, {0, 300}, {100, 100})->Add<Dropper>();

    ASSERT_TRUE(input.Drag(*card, *slot, 4));
    // Four steps give four drag events, and the first step of 100 units also begins the drag. At
    // release the order is up, drop, end, so a drop handler runs while the drag still counts as
    // active.
    EXPECT_THAT(Take(), ElementsAre("Card:down", "Card:init", "Card:begin", "Card:drag", "Card:drag",
                                    "Card:drag", "Card:drag", "Card:up", "Slot:drop", "Card:end"));
    EXPECT_EQ(atDrop.pointerDrag.Get(), card);
    EXPECT_TRUE(atDrop.dragging);
    EXPECT_EQ(atDrop.pressPosition, Screen({-200, 0}));
    EXPECT_EQ(atDrop.position, Screen({200, 0}));
    EXPECT_FALSE(rt.Events().IsPointerPressed());

    // Released over nothing: no drop, the drag still ends.
    input.DownAt(Screen({-200, 0}));
    // One long move is enough: it crosses the threshold and so causes both "begin" and the first
    // "drag".
    input.MoveAt(Screen({0, -400}));
    input.UpAt(Screen({0, -400}));
    EXPECT_THAT(Take(),
                ElementsAre("Card:down", "Card:init", "Card:begin", "Card:drag", "Card:up", "Card:end"));
}

// As on a scrolling list with buttons in it. The 30-unit move starts a drag on List, which is not
// the pressed object, so Button gets its "up" at once, before the first "drag". Returning to the
// button and releasing there gives no click.
TEST_F(InputTest, DraggingAParentCancelsTheChildsClick) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* list = Rect("List", canvas, {0, 0}, {400, 400});
    list->Add<Dragger>();
    Rect("Button", list, {0, 0}, {100, 100})->Add<Clicker>();

    input.DownAt(Screen({0, 0}));
    input.MoveAt(Screen({0, 30}));
    input.MoveAt(Screen({0, 0}));
    input.UpAt(Screen({0, 0}));
    EXPECT_THAT(Take(), ElementsAre("Button:down", "List:init", "List:begin", "Button:up", "List:drag",
                                    "List:drag", "List:end"));
}

// The distance at which a press turns into a drag, tested on an object that handles clicks, drags
// and drops together.
TEST_F(InputTest, DragStartsAtTheThreshold) {
    struct Case {
        float threshold; // negative: the default
        float distance;
        bool drags;
    };
    // The threshold itself counts as reached: with 10, a move of 9 does not drag and a move of 10
    // does. With 0, a move of 1 drags.
    const std::vector<Case> cases = {
        {-1, 9, false}, {-1, 10, true}, {30, 20, false}, {30, 31, true}, {0, 1, true}};
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    // Half its height is 100 and the longest move is 31, so each release is still over A.
    SceneObject* a = Rect("A", canvas, {0, 0}, {200, 200});
    a->Add<Dragger>();
    a->Add<ClickOnly>();
    a->Add<Dropper>();
    EXPECT_FLOAT_EQ(rt.Events().DragThreshold(), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threshold) + " / " + std::to_string(c.distance));
        // Set for each case, since the event system is shared and would keep the threshold of the
        // case before.
        rt.Events().SetDragThreshold(c.threshold < 0 ? 10 : c.threshold);
        input.DownAt(Screen({0, 0}));
        input.MoveAt(Screen({0, c.distance}));
        input.UpAt(Screen({0, c.distance}));
        if (c.drags)
            // The dragged object is also the pressed one, so the release over it still clicks (and a
            // click leaves no drop).
            EXPECT_THAT(Take(), ElementsAre("A:init", "A:begin", "A:drag", "A:click", "A:end"));
        else
            EXPECT_THAT(Take(), ElementsAre("A:init", "A:click"));
    }
}

// The search for a handler starts at the hit object and goes up through its parents. It stops at
// the first enabled handler, so one click gives one event even when several ancestors could take
// it.
TEST_F(InputTest, EventsBubbleToTheNearestLiveHandler) {
    struct Case {
        const char* name;
        bool parentHandlerEnabled;
        bool handlerOnLeaf; // a handler on the hit object itself
        Trace expected;
    };
    const std::vector<Case> cases = {
        {"nearest ancestor", true, false, {"Parent:click"}},
        {"disabled handler is skipped", false, false, {"Grand:click"}},
        {"the hit object first", true, true, {"Leaf:click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, since the handlers differ. The clicks still reach the
        // fixture's trace through the global pointer.
        Runtime local;
        InputDriver drive(local);
        Scene& s = local.GetScene();
        SceneObject* canvas = s.CreateObject("Canvas");
        canvas->Add<Canvas>();
        SceneObject* grand = s.CreateObject("Grand", canvas);
        grand->Add<ClickOnly>();
        SceneObject* parent = s.CreateObject("Parent", grand);
        parent->Add<ClickOnly>()->SetEnabled(c.parentHandlerEnabled);
        SceneObject* leaf = s.CreateObject("Leaf", parent);
        leaf->Add<Box>();
        if (c.handlerOnLeaf) leaf->Add<ClickOnly>();
        ASSERT_TRUE(drive.Tap(*leaf));
        EXPECT_EQ(Take(), c.expected);
    }
}

// Hovering covers the object under the pointer and its ancestors. Moving from one object to
// another leaves and enters just the part of the two chains that is not shared.
TEST_F(InputTest, EnterAndExitFollowTheSharedAncestor) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    // Has no graphic, so a ray cannot hit it directly. Its enter and exit come from its children A
    // and B.
    SceneObject* panel = Rect("Panel", canvas, {0, 0}, {600, 200}, false);
    panel->Add<Hover>();
    Rect("A", panel, {-100, 0}, {100, 100})->Add<Hover>();
    Rect("B", panel, {100, 0}, {100, 100})->Add<Hover>();
    SceneObject* other = Rect("Other", canvas, {0, 400}, {100, 100});
    other->Add<Hover>();

    struct Step {
        char kind;
        Vec2 at;
        Trace expected;
    };
    // Going from A to B keeps Panel entered, so just A and B report. Going on to Other leaves
    // Panel as well. Exits come before enters, and each chain is reported from the object upwards.
    const std::vector<Step> steps = {
        {'m', {-100, 0}, {"A:enter", "Panel:enter"}},
        {'m', {-90, 0}, {}},
        {'m', {100, 0}, {"A:exit", "B:enter"}},
        {'m', {0, 400}, {"B:exit", "Panel:exit", "Other:enter"}},
        {'m', {0, -400}, {"Other:exit"}},
        // A touch enters on press and leaves everything when lifted.
        {'d', {-100, 0}, {"A:enter", "Panel:enter"}},
        {'u', {-100, 0}, {"A:exit", "Panel:exit"}},
    };
    // The steps depend on their order: each starts from where the previous one left the pointer,
    // so a single step cannot be run alone.
    for (const Step& s : steps) {
        if (s.kind == 'm') input.MoveAt(Screen(s.at));
        if (s.kind == 'd') input.DownAt(Screen(s.at));
        if (s.kind == 'u') input.UpAt(Screen(s.at));
        EXPECT_EQ(Take(), s.expected) << "at " << s.at.x << "," << s.at.y;
    }
}

// A press selects the nearest object at or above the hit that handles selection, and clears the
// selection if there is none. The selected object also receives one update each frame.
TEST_F(InputTest, PressesMoveTheSelection) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* a = Rect("A", canvas, {-100, 0}, {100, 100});
    a->Add<Selectee>();
    SceneObject* b = Rect("B", canvas, {100, 0}, {100, 100});
    b->Add<Selectee>();
    SceneObject* aChild = Rect("AChild", a, {0, 0}, {20, 20});
    SceneObject* plain = Rect("Plain", canvas, {0, 300}, {100, 100});
    EventSystem& es = rt.Events();

    ASSERT_TRUE(input.Tap(*aChild)); // the selectable is found from the hit upwards
    EXPECT_EQ(es.CurrentSelected(), a);
    EXPECT_THAT(Take(), ElementsAre("A:select", "A:update")); // the up frame updates the selection
    rt.Frame(0.016f);
    rt.Frame(0.016f);
    EXPECT_THAT(Take(), ElementsAre("A:update", "A:update"));

    input.DownAt(input.CenterOnScreen(*b));
    EXPECT_EQ(es.CurrentSelected(), b);
    // The update comes first: A is still selected when the frame starts, and the press is handled
    // after it.
    EXPECT_THAT(Take(), ElementsAre("A:update", "A:deselect", "B:select"));
    input.UpAt(input.CenterOnScreen(*b));
    Take();

    ASSERT_TRUE(input.Tap(*plain));
    EXPECT_EQ(es.CurrentSelected(), nullptr);
    // One update although the tap takes two frames: the press clears the selection, so the release
    // frame has nothing left to update.
    EXPECT_THAT(Take(), ElementsAre("B:update", "B:deselect"));

    // No frame runs between these calls and the check, so a selection set from code takes effect
    // at once.
    es.SetSelectedGameObject(a);
    es.SetSelectedGameObject(a); // already selected: nothing happens
    EXPECT_THAT(Take(), ElementsAre("A:select"));

    // A select handler that changes the selection again is refused, with an error.
    b->Get<Selectee>()->hook = [&](const std::string& ev, PointerEventData*) {
        // Runs inside the selection change to B, so this is a nested call. B must stay selected
        // and the attempt must reach the log.
        if (ev == "select") es.SetSelectedGameObject(a);
    };
    es.SetSelectedGameObject(b);
    EXPECT_EQ(es.CurrentSelected(), b);
    EXPECT_TRUE(log.Contains("SetSelectedGameObject", LogType::Error));
    Take();

    // Destroying the selected object clears the selection without a "deselect", and the frame
    // after it sends no update.
    rt.GetScene().Destroy(b);
    EXPECT_EQ(es.CurrentSelected(), nullptr);
    rt.Frame(0.016f);
    EXPECT_TRUE(Take().empty());
}

// The pressed or dragged object disappears while the pointer is still down. The events that would
// have gone to it are left out, and the pointer keeps working for the other objects.
TEST_F(InputTest, ObjectsLostMidGestureAreDroppedSafely) {
    struct Case {
        const char* name;
        std::function<void(Runtime&, InputDriver&, SceneObject& card)> during; // runs after the press frame
        Trace expected;                                                        // events after the press frame
    };
    const std::vector<Case> cases = {
        {"destroyed before the release",
         [](Runtime& r, InputDriver&, SceneObject& card) { r.GetScene().Destroy(&card); },
         {"Slot:enter", "Slot:exit"}},
        {"deactivated before the release",
         [](Runtime&, InputDriver&, SceneObject& card) { card.SetActive(false); },
         {"Slot:enter", "Slot:exit"}},
        {"destroyed while dragging",
         [](Runtime& r, InputDriver& in, SceneObject& card) {
             // 50 units passes the threshold and so starts the drag, yet it lies on the card's
             // edge, which still counts as inside. That is why the expected trace has no
             // "Card:exit".
             in.MoveAt(Screen({0, 50}));
             r.GetScene().Destroy(&card);
         },
         {"Card:begin", "Card:drag", "Slot:enter", "Slot:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
        SceneObject* card = Rect("Card", canvas, {0, 0}, {100, 100});
        card->Add<Clicker>();
        card->Add<Dragger>();
        card->Add<Hover>();
        SceneObject* slot = Rect("Slot", canvas, {0, 300}, {100, 100});
        slot->Add<Dropper>();
        slot->Add<Hover>();
        input.DownAt(Screen({0, 0}));
        // Discards the events of the press, which are the same in all cases.
        Take();
        c.during(rt, input, *card);
        input.MoveAt(Screen({0, 300}));
        input.UpAt(Screen({0, 300}));
        // No drop, no release, no end of drag for a lost card; the slot only sees the pointer pass.
        EXPECT_EQ(Take(), c.expected);
        // The next case builds objects with the same names at the same places, so the old canvas
        // has to go first.
        rt.GetScene().Destroy(canvas);
        rt.Frame(0.016f);
    }
}

// The object destroys itself in its own "down" handler. Although it also handles drags, not even
// "init" follows, and the later move and release find nothing to notify.
TEST_F(InputTest, HandlerDestroyingItsObjectDuringThePress) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* a = Rect("A", canvas, {0, 0}, {100, 100});
    a->Add<Dragger>();
    Clicker* clicker = a->Add<Clicker>();
    clicker->hook = [&](const std::string& ev, PointerEventData*) {
        if (ev == "down") rt.GetScene().Destroy(a);
    };
    input.DownAt(Screen({0, 0}));
    input.MoveAt(Screen({0, 40}));
    input.UpAt(Screen({0, 40}));
    EXPECT_THAT(Take(), ElementsAre("A:down"));
    // The pointer works as before afterwards.
    Rect("B", canvas, {0, 0}, {100, 100})->Add<ClickOnly>();
    // Same pointer and same place as before, so a press left over from the destroyed object would
    // show up here.
    ASSERT_TRUE(input.Tap(*canvas->Find("B")));
    EXPECT_THAT(Take(), ElementsAre("B:click"));
}

// A throwing handler must not cost the object its later events. "A:down" is in the trace because
// the probe records before it calls the hook that throws.
TEST_F(InputTest, HandlerExceptionIsLoggedAndDeliveryGoesOn) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* a = Rect("A", canvas, {0, 0}, {100, 100});
    a->Add<Clicker>()->hook = [](const std::string& ev, PointerEventData*) {
        if (ev == "down") throw std::runtime_error("press failed");
    };
    ASSERT_TRUE(input.Tap(*a));
    EXPECT_THAT(Take(), ElementsAre("A:down", "A:up", "A:click"));
    // The message names the handler method, the component type with its namespace, the object's
    // path and the exception text. Renaming Clicker or moving it to another namespace changes the
    // expected string.
    EXPECT_TRUE(log.Contains("OnPointerDown of (anonymous namespace)::Clicker on 'Canvas/A': press failed",
                             LogType::Exception));
}

// Input queued directly on the event system is held until a frame runs, unlike input sent through
// the driver.
TEST_F(InputTest, InputWaitsForTheNextFrame) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    Rect("A", canvas, {0, 0}, {100, 100})->Add<Clicker>();
    rt.GetScene().CreateObject("Poller")->Add<BackPoller>();
    rt.Frame(0.016f); // starts the poller

    EventSystem& es = rt.Events();
    // Press and release are queued for the same frame. Neither may be lost, and the frame still
    // counts as one with a press although the pointer is up again when Update runs.
    es.PointerDown(Screen({0, 0}));
    es.PointerUp(Screen({0, 0}));
    es.BackKey();
    EXPECT_EQ(es.QueuedCount(), 3u);
    EXPECT_TRUE(Take().empty());
    rt.Frame(0.016f);
    // Everything queued is delivered, in order, before the frame's updates.
    EXPECT_THAT(Take(), ElementsAre("A:down", "A:up", "A:click", "Poller:back", "Poller:pressed"));
    // The key and press states last for one frame, so the poller finds nothing in the next one.
    rt.Frame(0.016f);
    EXPECT_TRUE(Take().empty());
    input.Back();
    EXPECT_THAT(Take(), ElementsAre("Poller:back"));
}

// Each key has its own state, which is set in the frame that delivers the key and gone in the one
// after.
TEST_F(InputTest, EachKeyIsPressedOnlyInTheFrameThatDeliversIt) {
    rt.GetScene().CreateObject("Poller")->Add<BackPoller>();
    rt.Frame(0.016f);

    input.DownArrow();
    EXPECT_THAT(Take(), ElementsAre("Poller:down-arrow"));
    rt.Frame(0.016f);
    EXPECT_TRUE(Take().empty());
    // Both keys in one frame; each reads as pressed on its own.
    rt.Events().DownArrowKey();
    rt.Events().BackKey();
    rt.Frame(0.016f);
    // The down arrow was queued first, but the poller asks for the back key first, so this order
    // comes from the poller.
    EXPECT_THAT(Take(), ElementsAre("Poller:back", "Poller:down-arrow"));
    input.Back();
    EXPECT_THAT(Take(), ElementsAre("Poller:back"));
}

// The driver checks what a real pointer would hit at the target's centre before it sends anything.
// If another object is in the way, the call fails with a message instead of pressing the wrong
// thing.
TEST_F(InputTest, TapChecksWhatIsOnTop) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    SceneObject* button = Rect("Button", canvas, {0, 0}, {100, 100});
    button->Add<Clicker>();
    // Lies over the middle of the button, so a tap on the button's centre hits the label first.
    SceneObject* label = Rect("Label", button, {0, 0}, {80, 40});
    SceneObject* hidden = Rect("Hidden", canvas, {0, 400}, {100, 100});
    hidden->Add<Clicker>();
    hidden->SetActive(false);

    // A child of the target on top is fine.
    TapResult ok = input.Tap(*button);
    EXPECT_TRUE(ok) << ok.message;
    EXPECT_THAT(Take(), ElementsAre("Button:down", "Button:up", "Button:click"));

    TapResult nothing = input.Tap(*hidden);
    EXPECT_FALSE(nothing);
    EXPECT_THAT(nothing.message, ::testing::HasSubstr("Canvas/Hidden"));
    EXPECT_THAT(nothing.message, ::testing::HasSubstr("nothing"));

    // Fills the whole screen and is created last, so it lies on top of everything else on the
    // canvas.
    SceneObject* blocker = Rect("Blocker", canvas, {0, 0}, {750, 1334});
    TapResult blocked = input.Tap("Canvas/Button");
    EXPECT_FALSE(blocked);
    EXPECT_THAT(blocked.message, ::testing::HasSubstr("'Canvas/Blocker'"));
    EXPECT_FALSE(input.Drag(*button, *label, 3));
    EXPECT_FALSE(input.Down(*label));
    EXPECT_TRUE(Take().empty()); // failed taps send nothing
    // Nothing may stay queued either, or the next frame would deliver input from a call that
    // reported failure.
    EXPECT_EQ(rt.Events().QueuedCount(), 0u);

    EXPECT_FALSE(input.Tap("Canvas/Missing"));
    blocker->SetActive(false);
    // Label has no handler, so the tap on it bubbles up and Button receives the events.
    EXPECT_TRUE(input.Tap("Canvas/Button/Label"));
    EXPECT_THAT(Take(), ElementsAre("Button:down", "Button:up", "Button:click"));
}

// Checks the whole way from canvas units to pixels with another screen size, a camera away from
// the origin and a rotated rect. The camera's offset must not show in the result, since the canvas
// follows its camera.
TEST_F(InputTest, CameraCanvasOnAnotherScreen) {
    rt.GetScreen().SetSize(1080, 1920);
    SceneObject* camObj = rt.GetScene().CreateObject("Camera");
    camObj->Transform().SetPosition({3, -2, -10});
    Camera* cam = camObj->Add<Camera>();
    Canvas* canvas = rt.GetScene().CreateObject("Canvas")->Add<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    SceneObject* button = Rect("Button", &canvas->Owner(), {200, 300}, {100, 60});
    button->Transform().SetLocalEulerAngles({0, 0, 30});
    button->Add<Clicker>();

    // Scale factor on 1080 x 1920 against 750 x 1334, matching halfway: 1.43964 pixels per unit.
    const float f = 1.4396401f;
    // The factor is the square root of 1080/750 times 1920/1334, that is of 1.44 x 1.43928. The
    // button's centre is then about 540 + 287.9 = 827.9 across and 960 + 431.9 = 1391.9 up.
    Vec2 centre = input.CenterOnScreen(*button);
    EXPECT_NEAR(centre.x, 540 + 200 * f, 0.05f);
    EXPECT_NEAR(centre.y, 960 + 300 * f, 0.05f);
    ASSERT_TRUE(input.Tap(*button));
    EXPECT_THAT(Take(), ElementsAre("Button:down", "Button:up", "Button:click"));
    // Inside the unrotated box but outside the rotated one.
    EXPECT_TRUE(HitNames(centre + Vec2{45, 25} * f).empty());
    // Offsets are in canvas units, hence the factor. Undoing a counter-clockwise turn of 30
    // degrees makes {0, 25} about (12.5, 21.7), inside the half size of 50 x 30. The {45, 25}
    // above becomes about (51.5, -0.8), just beyond 50.
    EXPECT_THAT(HitNames(centre + Vec2{0, 25} * f), ElementsAre("Button"));
}

// Two pointers are down at the same time, told apart by their id. Each keeps its own pressed
// object: if they shared one, the press on B would replace A's and the first release could not
// click A.
TEST_F(InputTest, PointersAreIndependent) {
    SceneObject* canvas = &MakeCanvas("Canvas")->Owner();
    Rect("A", canvas, {-100, 0}, {100, 100})->Add<Clicker>();
    Rect("B", canvas, {100, 0}, {100, 100})->Add<Clicker>();
    input.DownAt(Screen({-100, 0}), 0);
    input.DownAt(Screen({100, 0}), 1);
    input.UpAt(Screen({-100, 0}), 0);
    input.UpAt(Screen({100, 0}), 1);
    EXPECT_THAT(Take(), ElementsAre("A:down", "B:down", "A:up", "A:click", "B:up", "B:click"));
}

} // namespace
