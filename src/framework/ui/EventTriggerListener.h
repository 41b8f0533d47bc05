#pragma once
// Turns the pointer, selection and drag events that reach an object into plain callbacks.
//
// Each callback field is a chain: assigning a callable replaces the whole chain (`l->onClick = f;`),
// `+=` appends one (`l->onClick += g;`), assigning nullptr empties it. Invoking runs every callback in
// the order they were added; a callback that changes the chain while it runs affects the next event only.
// A copied listener (a cloned object) starts with empty chains: callbacks are bound at run time.
#include "engine/core/Component.h"
#include "engine/ui/input/Events.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {
class SceneObject;
}

class EventTriggerListener : public engine::Component,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerClickHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler,
                             public engine::ISelectHandler,
                             public engine::IUpdateSelectedHandler {
    ENGINE_COMPONENT(EventTriggerListener)
  public:
    using VoidDelegate = std::function<void(engine::SceneObject* go)>;
    using DragDelegate = std::function<void(engine::SceneObject* go, engine::PointerEventData& eventData)>;

    // An ordered list of callbacks with replace-on-assign and append-on-+= semantics.
    template <class Fn> class Chain {
      public:
        Chain() = default;
        Chain(std::nullptr_t) {}
        template <class F, class = std::enable_if_t<std::is_constructible_v<Fn, F&&> &&
                                                    !std::is_same_v<std::decay_t<F>, Chain> &&
                                                    !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
        Chain(F&& f) {
            Assign(Fn(std::forward<F>(f)));
        }

        Chain& operator=(std::nullptr_t) {
            list_.reset();
            return *this;
        }
        template <class F, class = std::enable_if_t<std::is_constructible_v<Fn, F&&> &&
                                                    !std::is_same_v<std::decay_t<F>, Chain> &&
                                                    !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
        Chain& operator=(F&& f) {
            Assign(Fn(std::forward<F>(f)));
            return *this;
        }
        Chain& operator+=(Fn f) {
            if (!f) return *this;
            auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
            next->push_back(std::move(f));
            list_ = std::move(next);
            return *this;
        }

        std::size_t Count() const { return list_ ? list_->size() : 0; }
        explicit operator bool() const { return Count() > 0; }

        template <class... Args> void operator()(Args&&... args) const {
            // The list is immutable once built; holding it keeps this call's callbacks alive and
            // unchanged even if one of them reassigns the chain.
            std::shared_ptr<const List> hold = list_;
            if (!hold) return;
            for (const Fn& f : *hold) f(args...);
        }

      private:
        using List = std::vector<Fn>;
        void Assign(Fn f) {
            if (!f) {
                list_.reset();
                return;
            }
            list_ = std::make_shared<const List>(List{std::move(f)});
        }
        std::shared_ptr<const List> list_;
    };

    EventTriggerListener() = default;
    EventTriggerListener(const EventTriggerListener& other) : engine::Component(other) {}

    Chain<VoidDelegate> onClick;
    Chain<VoidDelegate> onDown;
    Chain<VoidDelegate> onEnter;
    Chain<VoidDelegate> onExit;
    Chain<VoidDelegate> onUp;
    Chain<VoidDelegate> onSelect;
    Chain<VoidDelegate> onUpdateSelect;
    Chain<DragDelegate> onBeginDrag;
    Chain<DragDelegate> onDrag;
    Chain<DragDelegate> onDragEnd;

    // The listener of `go`, added when missing. Null for a null `go`.
    static EventTriggerListener* Get(engine::SceneObject* go);

    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnSelect(engine::BaseEventData& e) override;
    void OnUpdateSelected(engine::BaseEventData& e) override;
};
