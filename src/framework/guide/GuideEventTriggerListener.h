#pragma once
// The tutorial's event listener (YW::Guide::EventTriggerListener): raises a callback with its object for
// each pointer, drag and selection event that reaches the object.
//
// Each event holds a list of callbacks run in the order they were added; Add returns a handle that
// Remove takes, so a caller can take off exactly what it put on. A callback that adds or removes
// callbacks while it runs changes the next event only. A copied listener (a cloned object) starts with
// no callbacks. The engine raises no scroll, move, submit or cancel events; those lists exist for
// callers that name them.
#include "engine/core/Component.h"
#include "engine/ui/input/Events.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class SceneObject;
}

namespace YW::Guide {

class EventTriggerListener : public engine::Component,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerClickHandler,
                             public engine::IInitializePotentialDragHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler,
                             public engine::IDropHandler,
                             public engine::IUpdateSelectedHandler,
                             public engine::ISelectHandler,
                             public engine::IDeselectHandler {
    ENGINE_COMPONENT(EventTriggerListener)
  public:
    using UIDelegate = std::function<void(engine::SceneObject* go)>;

    class Callbacks {
      public:
        using Handle = int;
        // Appends `callback` (an empty one is ignored, handle 0).
        Handle Add(UIDelegate callback);
        void Remove(Handle handle);
        Callbacks& operator+=(UIDelegate callback) {
            Add(std::move(callback));
            return *this;
        }
        std::size_t Count() const { return list_ ? list_->size() : 0; }
        void operator()(engine::SceneObject* go) const;

      private:
        struct Entry {
            Handle handle;
            UIDelegate callback;
        };
        using List = std::vector<Entry>;
        // Replaced, never changed in place: a running call keeps the list it started with.
        std::shared_ptr<const List> list_;
        Handle next_ = 1;
    };

    EventTriggerListener() = default;
    EventTriggerListener(const EventTriggerListener& other) : engine::Component(other) {}

    Callbacks onEnter;
    Callbacks onExit;
    Callbacks onDown;
    Callbacks onUp;
    Callbacks onClick;
    Callbacks onInitializePotentialDrag;
    Callbacks onBeginDrag;
    Callbacks onDrag;
    Callbacks onEndDrag;
    Callbacks onDrop;
    Callbacks onScroll;
    Callbacks onUpdateSelected;
    Callbacks onSelect;
    Callbacks onDeselect;
    Callbacks onMove;
    Callbacks onSubmit;
    Callbacks onCancel;

    // The listener of `go`, added when missing. Null for a null `go`.
    static EventTriggerListener* GetListener(engine::SceneObject* go);

    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData& e) override;
    void OnUpdateSelected(engine::BaseEventData& e) override;
    void OnSelect(engine::BaseEventData& e) override;
    void OnDeselect(engine::BaseEventData& e) override;
};

} // namespace YW::Guide
