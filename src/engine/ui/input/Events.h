#pragma once
// Pointer and selection events: the data they carry and the handler interfaces that components implement.
// The event system (EventSystem) delivers an event to the nearest object, starting at the raycast hit and
// walking up the parents, that has a component implementing the matching interface.
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Graphic;

struct RaycastResult {
    Ref<SceneObject> object;
    Ref<Graphic> graphic;
    Vec2 screenPosition{};
    int sortingOrder = 0;
    bool IsValid() const { return static_cast<bool>(object); }
};

struct BaseEventData {
    // The currently selected object of the event system when the event was made.
    Ref<SceneObject> selectedObject;
    bool used = false;
    void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
    int pointerId = 0;
    Vec2 position{};                  // screen pixels, origin lower-left
    Vec2 delta{};                     // movement since the last event
    Vec2 pressPosition{};             // where the pointer went down
    Ref<SceneObject> pointerEnter;    // object the pointer is over (handler of enter/exit)
    Ref<SceneObject> pointerPress;    // object that handled the press (click target)
    Ref<SceneObject> rawPointerPress; // object hit at the press, handler or not
    Ref<SceneObject> pointerDrag;     // object receiving drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
  public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& e) = 0;
};
class IUpdateSelectedHandler {
  public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData& e) = 0;
};

class Camera;
// Implemented by a component on a graphic's object (or an ancestor below its canvas) to let presses at
// some points pass through to whatever lies below.
class IRaycastFilter {
  public:
    virtual ~IRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const = 0;
};

} // namespace engine
