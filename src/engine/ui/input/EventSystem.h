#pragma once
// Pointer, key and selection events.
//
// Input is queued (PointerDown/Move/Up, BackKey, DownArrowKey) and delivered, in order, at the start of the
// next frame by ProcessQueued, which the runtime calls first thing in Frame. Each frame, before the queued
// input, root canvases re-apply their layout when the screen changed, graphics marked dirty are rebuilt (so
// click tests see their current meshes) and the selected object gets OnUpdateSelected.
//
// A pointer event goes to the object found by a raycast (GraphicRaycaster) and from there to the nearest
// object, walking up the parents, with a live component implementing the matching handler interface.
//  - down: the selection moves to the selectable found from the hit (or to none); enter/exit; pointer
//    down (pointerPress = that handler, else the click handler); the drag handler gets
//    OnInitializePotentialDrag.
//  - move: enter/exit (the old chain is left up to the shared ancestor, the new one entered); once the
//    pointer is pressed and has moved the drag threshold from the press position, begin-drag then drag
//    (a press held by another object than the dragged one gets its pointer up and loses the click).
//  - up: pointer up to pointerPress; click when the click handler under the pointer is pointerPress and
//    the press is still eligible; otherwise, when dragging, drop to the drop handler under the pointer;
//    end-drag to the dragged object; then the pointer leaves every object it was over (a lifted touch).
// Objects destroyed or deactivated mid-gesture simply stop receiving events.
#include "engine/core/Guarded.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/input/Events.h"

#include <functional>
#include <map>
#include <type_traits>
#include <vector>

namespace engine {

class Runtime;
class Canvas;

class EventSystem {
  public:
    explicit EventSystem(Runtime& rt);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Queue input for the next frame (screen pixels, origin lower-left).
    void PointerDown(Vec2 screen, int pointerId = 0);
    void PointerMove(Vec2 screen, int pointerId = 0);
    void PointerUp(Vec2 screen, int pointerId = 0);
    void BackKey();
    void DownArrowKey();
    std::size_t QueuedCount() const { return queue_.size(); }

    // Delivers the queued input; called by the runtime at the start of each frame.
    void ProcessQueued();

    // True during the frame in which a back key was delivered.
    bool BackKeyDown() const { return backKeyDown_; }
    // True during the frame in which a down-arrow key press was delivered.
    bool DownArrowKeyDown() const { return downArrowKeyDown_; }

    // Every graphic under the point, top-most first (canvas layouts are refreshed and dirty graphics
    // rebuilt first).
    std::vector<RaycastResult> Raycast(Vec2 screen);

    SceneObject* CurrentSelected() const { return selected_.Get(); }
    // Deselects the current object and selects `object` (null: none). Ignored while a select or deselect
    // callback is running.
    void SetSelectedGameObject(SceneObject* object);

    // Distance in screen pixels the pointer must move from the press before a drag begins.
    float DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }

    // State of a pointer (null when that pointer was never seen).
    const PointerEventData* Pointer(int pointerId) const;
    bool IsPointerPressed(int pointerId = 0) const;

    // Root canvases re-apply their layout when its inputs changed (run every frame; cheap otherwise).
    void RefreshCanvasLayouts();
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    // A live graphic with dirty marks waits here for RebuildGraphics (queued once however often marked).
    void QueueGraphicRebuild(Graphic& graphic);
    // Rebuilds the queued graphics that are still live; the others are dropped (enabling them queues
    // them again). Run before input and raycasts.
    void RebuildGraphics();

    // Handler lookup and calls. `Execute` calls every live component of `target` implementing H and
    // returns whether there was one; `GetEventHandler` finds the nearest object from `start` up its
    // parents that has one; `ExecuteHierarchy` executes on that object and returns it.
    template <class H> static bool HasHandler(const SceneObject& target);
    template <class H> static SceneObject* GetEventHandler(SceneObject* start);
    template <class H> static bool Execute(SceneObject* target, const std::function<void(H&)>& call);
    template <class H>
    static SceneObject* ExecuteHierarchy(SceneObject* start, const std::function<void(H&)>& call);

  private:
    enum class Kind { Down, Move, Up, Back, DownArrow };
    struct Queued {
        Kind kind;
        Vec2 position;
        int pointerId;
    };
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        bool known = false;
        std::vector<Ref<SceneObject>> hovered; // deepest first
        double lastClickTime = -1;
        Ref<SceneObject> lastClickObject;
    };

    static std::vector<Ref<Component>> LiveComponents(const SceneObject& target);
    template <class H> static const char* NameOf();

    PointerState& StateFor(int pointerId);
    // Moves the pointer to `screen` and raycasts there.
    void Locate(PointerState& p, Vec2 screen);
    // Forgets pressed and dragged objects that were destroyed or deactivated since the last event.
    void DropLostObjects(PointerState& p);
    // Fresh per-event fields before each delivery.
    void Prepare(PointerState& p);
    void HandleDown(PointerState& p, Vec2 screen);
    void HandleMove(PointerState& p, Vec2 screen);
    void HandleUp(PointerState& p, Vec2 screen);
    void UpdateHover(PointerState& p, SceneObject* over);
    void SendUpdateSelected();

    Runtime& rt_;
    std::vector<Queued> queue_;
    std::map<int, PointerState> pointers_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Graphic>> pendingGraphics_;
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    bool backKeyDown_ = false;
    bool downArrowKeyDown_ = false;
    float dragThreshold_ = 10;
};

template <class H> const char* EventSystem::NameOf() {
    if constexpr (std::is_same_v<H, IPointerDownHandler>)
        return "OnPointerDown";
    else if constexpr (std::is_same_v<H, IPointerUpHandler>)
        return "OnPointerUp";
    else if constexpr (std::is_same_v<H, IPointerClickHandler>)
        return "OnPointerClick";
    else if constexpr (std::is_same_v<H, IPointerEnterHandler>)
        return "OnPointerEnter";
    else if constexpr (std::is_same_v<H, IPointerExitHandler>)
        return "OnPointerExit";
    else if constexpr (std::is_same_v<H, IInitializePotentialDragHandler>)
        return "OnInitializePotentialDrag";
    else if constexpr (std::is_same_v<H, IBeginDragHandler>)
        return "OnBeginDrag";
    else if constexpr (std::is_same_v<H, IDragHandler>)
        return "OnDrag";
    else if constexpr (std::is_same_v<H, IEndDragHandler>)
        return "OnEndDrag";
    else if constexpr (std::is_same_v<H, IDropHandler>)
        return "OnDrop";
    else if constexpr (std::is_same_v<H, ISelectHandler>)
        return "OnSelect";
    else if constexpr (std::is_same_v<H, IDeselectHandler>)
        return "OnDeselect";
    else if constexpr (std::is_same_v<H, IUpdateSelectedHandler>)
        return "OnUpdateSelected";
    else
        return "event handler";
}

template <class H> bool EventSystem::HasHandler(const SceneObject& target) {
    for (const Ref<Component>& c : LiveComponents(target))
        if (dynamic_cast<H*>(c.Get())) return true;
    return false;
}

template <class H> SceneObject* EventSystem::GetEventHandler(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->Parent())
        if (!o->IsDestroyed() && HasHandler<H>(*o)) return o;
    return nullptr;
}

template <class H> bool EventSystem::Execute(SceneObject* target, const std::function<void(H&)>& call) {
    if (!target || target->IsDestroyed()) return false;
    bool any = false;
    // Collected first: a handler may add or remove components; each is re-checked before its call.
    for (const Ref<Component>& ref : LiveComponents(*target)) {
        Component* c = ref.Get();
        if (!c || !c->IsLive()) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            any = true;
            Guarded(*c, NameOf<H>(), [&] { call(*h); });
        }
    }
    return any;
}

template <class H>
SceneObject* EventSystem::ExecuteHierarchy(SceneObject* start, const std::function<void(H&)>& call) {
    SceneObject* target = GetEventHandler<H>(start);
    if (target) Execute<H>(target, call);
    return target;
}

} // namespace engine
