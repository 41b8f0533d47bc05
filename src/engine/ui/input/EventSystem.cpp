/*
 * Collects input in a queue and turns it into handler calls once per ProcessQueued. Each pointer
 * id has its own state, which carries the press, drag, hover and click data from one event to the
 * next. An event is first located by a raycast, then the handlers are looked up from the hit
 * object upwards and called through Execute. Handlers may destroy objects or queue more input, so
 * objects are held as Ref and looked at again between steps. The selection is shared by all
 * pointers.
 */
#include "engine/ui/input/EventSystem.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/input/GraphicRaycaster.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

// Two presses of the same object closer than this count as a multi-click.
constexpr double kMultiClickSeconds = 0.3;

// An object deactivated or destroyed mid-gesture leaves the gesture for good.
void DropIfGone(Ref<SceneObject>& r) {
    if (r && !r->ActiveInHierarchy()) r.Reset();
}

bool ContainsObject(const std::vector<Ref<SceneObject>>& list, const SceneObject* o) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<SceneObject>& r) { return r.Get() == o; });
}

} // namespace

EventSystem::EventSystem(Runtime& rt) : rt_(rt) {}

EventSystem::~EventSystem() = default;

void EventSystem::PointerDown(Vec2 screen, int pointerId) {
    queue_.push_back({Kind::Down, screen, pointerId});
}

void EventSystem::PointerMove(Vec2 screen, int pointerId) {
    queue_.push_back({Kind::Move, screen, pointerId});
}

void EventSystem::PointerUp(Vec2 screen, int pointerId) { queue_.push_back({Kind::Up, screen, pointerId}); }

// Key entries carry a dummy position and pointer id, which ProcessQueued does not read for these
// kinds.
void EventSystem::BackKey() { queue_.push_back({Kind::Back, {}, 0}); }

void EventSystem::DownArrowKey() { queue_.push_back({Kind::DownArrow, {}, 0}); }

// Returns Refs and not plain pointers, so Execute can notice that an earlier handler in the same
// pass destroyed a component.
std::vector<Ref<Component>> EventSystem::LiveComponents(const SceneObject& target) {
    std::vector<Ref<Component>> out;
    for (auto& c : target.Components())
        if (c->IsLive()) out.emplace_back(c.get());
    return out;
}

void EventSystem::ProcessQueued() {
    // The key flags hold until the next call, so code that runs later in the frame can still poll
    // them.
    backKeyDown_ = false;
    downArrowKeyDown_ = false;
    RefreshCanvasLayouts();
    RebuildGraphics();
    SendUpdateSelected();
    // Input queued by the handlers below waits for the next frame.
    auto queued = std::move(queue_);
    queue_.clear();
    for (const Queued& e : queued) {
        switch (e.kind) {
        case Kind::Back:
            backKeyDown_ = true;
            break;
        case Kind::DownArrow:
            downArrowKeyDown_ = true;
            break;
        case Kind::Down:
            // Set before HandleDown, so the handlers of this press can already read it.
            rt_.MutableTime().pointerDownThisFrame = true;
            HandleDown(StateFor(e.pointerId), e.position);
            break;
        case Kind::Move:
            HandleMove(StateFor(e.pointerId), e.position);
            break;
        case Kind::Up:
            HandleUp(StateFor(e.pointerId), e.position);
            break;
        }
    }
}

std::vector<RaycastResult> EventSystem::Raycast(Vec2 screen) {
    RefreshCanvasLayouts();
    RebuildGraphics();
    return GraphicRaycaster::RaycastAll(rt_.GetScene(), screen);
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    if (selecting_) {
        Log::Error("SetSelectedGameObject: ignored while a selection change is running");
        return;
    }
    if (object && object->IsDestroyed()) object = nullptr;
    // Pressing the object that is already selected sends neither a deselect nor a select.
    if (selected_.Get() == object) return;
    selecting_ = true;
    BaseEventData leave;
    leave.selectedObject = selected_;
    Execute<IDeselectHandler>(selected_.Get(), [&](IDeselectHandler& h) { h.OnDeselect(leave); });
    // Switched between the two calls: during OnDeselect CurrentSelected still returns the old
    // object, during OnSelect the new one.
    selected_.Reset(object);
    BaseEventData enter;
    enter.selectedObject = selected_;
    Execute<ISelectHandler>(selected_.Get(), [&](ISelectHandler& h) { h.OnSelect(enter); });
    selecting_ = false;
}

// Points into the live state, so the contents change as later events are processed.
const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::IsPointerPressed(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pressed;
}

void EventSystem::RefreshCanvasLayouts() {
    canvases_.erase(
        std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& c) { return !c; }),
        canvases_.end());
    // A registered canvas that is not live is skipped but stays in the list; only destroyed ones
    // were erased above.
    for (const Ref<Canvas>& c : canvases_)
        if (c->IsLive()) c->RefreshLayout();
}

void EventSystem::RegisterCanvas(Canvas& canvas) {
    if (std::none_of(canvases_.begin(), canvases_.end(),
                     [&](const Ref<Canvas>& c) { return c.Get() == &canvas; }))
        canvases_.emplace_back(&canvas);
}

void EventSystem::UnregisterCanvas(Canvas& canvas) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; }),
                    canvases_.end());
}

void EventSystem::QueueGraphicRebuild(Graphic& graphic) {
    if (std::none_of(pendingGraphics_.begin(), pendingGraphics_.end(),
                     [&](const Ref<Graphic>& g) { return g.Get() == &graphic; }))
        pendingGraphics_.emplace_back(&graphic);
}

void EventSystem::RebuildGraphics() {
    // Taken first: a rebuild may mark (and queue) graphics again; those wait for the next pass.
    auto pending = std::move(pendingGraphics_);
    pendingGraphics_.clear();
    for (const Ref<Graphic>& g : pending)
        if (g && g->IsLive()) g->Rebuild();
}

// Creates the state on first use. References into a std::map stay valid when other entries are
// added, so the handlers' event data does not move.
EventSystem::PointerState& EventSystem::StateFor(int pointerId) {
    PointerState& p = pointers_[pointerId];
    p.data.pointerId = pointerId;
    return p;
}

// The first sighting of a pointer has no earlier position, so its delta is zero. After that, going
// from (100, 50) to (104, 50) gives (4, 0).
void EventSystem::Locate(PointerState& p, Vec2 screen) {
    p.data.delta = p.known ? screen - p.data.position : Vec2{};
    p.data.position = screen;
    p.known = true;
    auto hits = Raycast(screen);
    if (hits.empty()) {
        p.data.pointerCurrentRaycast = RaycastResult{};
        p.data.pointerCurrentRaycast.screenPosition = screen;
    } else {
        p.data.pointerCurrentRaycast = hits.front();
    }
}

// Clearing `dragging` together with a lost drag object keeps HandleUp from sending a drop or
// end-drag for it.
void EventSystem::DropLostObjects(PointerState& p) {
    PointerEventData& e = p.data;
    DropIfGone(e.pointerPress);
    DropIfGone(e.rawPointerPress);
    DropIfGone(e.pointerDrag);
    if (!e.pointerDrag) e.dragging = false;
}

void EventSystem::Prepare(PointerState& p) {
    p.data.used = false;
    p.data.selectedObject = selected_;
}

// An unfinished gesture is released at its last known position, not at the new press, so it may
// still end in a click there.
void EventSystem::HandleDown(PointerState& p, Vec2 screen) {
    // A press whose release never came: finish that gesture first.
    if (p.pressed) HandleUp(p, p.data.position);

    Locate(p, screen);
    // Locate measured from where this pointer was last seen, possibly the end of an earlier touch;
    // a press counts as no movement.
    p.data.delta = {};
    Ref<SceneObject> over = p.data.pointerCurrentRaycast.object;
    PointerEventData& e = p.data;
    p.pressed = true;
    e.eligibleForClick = true;
    e.dragging = false;
    e.pressPosition = screen;
    e.pointerPressRaycast = e.pointerCurrentRaycast;

    // Comes before pointer down, so the event data that Prepare fills in carries the new
    // selection.
    SetSelectedGameObject(GetEventHandler<ISelectHandler>(over.Get()));
    UpdateHover(p, over.Get());

    Prepare(p);
    SceneObject* press = ExecuteHierarchy<IPointerDownHandler>(
        over.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    if (!press) press = GetEventHandler<IPointerClickHandler>(over.Get());

    double now = rt_.Time().unscaledTime;
    // The time is renewed on each press, so a series can go on: presses of one object at 1.0, 1.2
    // and 1.4 seconds count 1, 2 and 3, and one at 1.8 starts again at 1.
    if (press && p.lastClickObject == press && now - p.lastClickTime < kMultiClickSeconds)
        ++e.clickCount;
    else
        e.clickCount = 1;
    p.lastClickTime = now;
    p.lastClickObject.Reset(press);

    // Filled in only after the pointer-down calls, because their result decides which object holds
    // the press.
    e.pointerPress.Reset(press);
    e.rawPointerPress = over;
    e.pointerDrag.Reset(GetEventHandler<IDragHandler>(over.Get()));
    if (SceneObject* drag = e.pointerDrag.Get()) {
        Prepare(p);
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }
}

void EventSystem::HandleMove(PointerState& p, Vec2 screen) {
    DropLostObjects(p);
    Locate(p, screen);
    PointerEventData& e = p.data;
    UpdateHover(p, e.pointerCurrentRaycast.object.Get());
    // Hover is updated for unpressed pointers too; the rest needs a press, a drag handler and real
    // movement.
    if (!p.pressed || !e.pointerDrag || e.delta == Vec2{}) return;

    // Measured from the press position, not from the last move. With a threshold of 10, steps of 4
    // pixels in one direction start the drag on the third, at 12, and that same move also sends
    // OnDrag with a delta of 4.
    if (!e.dragging && (screen - e.pressPosition).Length() >= dragThreshold_) {
        Prepare(p);
        Execute<IBeginDragHandler>(e.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
    }
    if (!e.dragging) return;
    // The dragged object takes over the gesture: a different pressed object is released without a click.
    if (!(e.pointerPress == e.pointerDrag)) {
        Prepare(p);
        Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        // With the press cleared, later moves of this drag enter this branch again, where Execute
        // returns at once for the null target.
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();
    }
    Prepare(p);
    Execute<IDragHandler>(e.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::HandleUp(PointerState& p, Vec2 screen) {
    DropLostObjects(p);
    Locate(p, screen);
    PointerEventData& e = p.data;
    Ref<SceneObject> over = e.pointerCurrentRaycast.object;
    if (p.pressed) {
        // Cleared before the handlers run, so IsPointerPressed is already false in OnPointerUp.
        p.pressed = false;
        Prepare(p);
        Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });

        SceneObject* clickHandler = GetEventHandler<IPointerClickHandler>(over.Get());
        SceneObject* press = e.pointerPress.Get();
        // Both lookups must agree: if a child took the pointer down and only its parent handles
        // clicks, no click is sent. An object that is both pressed and dragged stays eligible, so
        // a release over it clicks and sends no drop.
        if (press && press == clickHandler && e.eligibleForClick) {
            Prepare(p);
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
        } else if (e.dragging && e.pointerDrag) {
            Prepare(p);
            ExecuteHierarchy<IDropHandler>(over.Get(), [&](IDropHandler& h) { h.OnDrop(e); });
        }
        e.eligibleForClick = false;
        e.pointerPress.Reset();
        e.rawPointerPress.Reset();

        // Tested again because a click or drop handler may have destroyed the dragged object.
        if (e.dragging && e.pointerDrag) {
            Prepare(p);
            Execute<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
        }
        e.dragging = false;
        e.pointerDrag.Reset();
    }
    // A lifted touch is over nothing.
    UpdateHover(p, nullptr);
}

// Compares the old and new parent chains. Moving between two children of one button sends exit to
// the first child and enter to the second, while the button and its ancestors get nothing.
void EventSystem::UpdateHover(PointerState& p, SceneObject* over) {
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = over; o; o = o->Parent()) chain.emplace_back(o);
    std::vector<Ref<SceneObject>> old = std::move(p.hovered);
    p.hovered.clear();
    PointerEventData& e = p.data;

    // Leave what is not in the new chain (deepest first); the shared ancestors stay entered.
    for (const Ref<SceneObject>& r : old) {
        SceneObject* o = r.Get();
        if (!o || ContainsObject(chain, o)) continue;
        Prepare(p);
        Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    }
    e.pointerEnter.Reset(over);
    // Stored before the enter calls, so the next update compares against this chain whatever the
    // handlers do.
    p.hovered = chain;
    for (const Ref<SceneObject>& r : chain) {
        SceneObject* o = r.Get();
        if (!o || ContainsObject(old, o)) continue;
        Prepare(p);
        Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
}

// Runs on each ProcessQueued, with or without queued input. A selected object with no live
// components stays selected but receives nothing.
void EventSystem::SendUpdateSelected() {
    SceneObject* sel = selected_.Get();
    if (!sel) return;
    BaseEventData e;
    e.selectedObject = selected_;
    Execute<IUpdateSelectedHandler>(sel, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
}

} // namespace engine
