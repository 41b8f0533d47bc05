/*
 * Forwards the engine's event calls on an object to lists of callbacks, passing the owning object
 * and dropping the event data. Lists are shared and copied on change: Add and Remove build a new
 * list and swap it in, while a running call holds on to the old one.
 */
#include "framework/guide/GuideEventTriggerListener.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace YW::Guide {

EventTriggerListener::Callbacks::Handle EventTriggerListener::Callbacks::Add(UIDelegate callback) {
    if (!callback) return 0;
    auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    // Handles count up from 1 and are not reused: after adding 1 and 2 and removing 1, the next is
    // 3. That leaves 0 free to mean no callback.
    Handle handle = next_++;
    next->push_back({handle, std::move(callback)});
    list_ = std::move(next);
    return handle;
}

void EventTriggerListener::Callbacks::Remove(Handle handle) {
    // An unknown handle is harmless too: the copy simply loses nothing.
    if (!list_ || handle == 0) return;
    auto next = std::make_shared<List>(*list_);
    std::erase_if(*next, [&](const Entry& e) { return e.handle == handle; });
    list_ = std::move(next);
}

void EventTriggerListener::Callbacks::operator()(engine::SceneObject* go) const {
    // This local pointer keeps the entries, and the callback now running, alive even if that
    // callback removes itself.
    std::shared_ptr<const List> hold = list_;
    if (!hold) return;
    for (const Entry& e : *hold) e.callback(go);
}

EventTriggerListener* EventTriggerListener::GetListener(engine::SceneObject* go) {
    if (!go) return nullptr;
    return go->GetOrAdd<EventTriggerListener>();
}

void EventTriggerListener::OnPointerEnter(engine::PointerEventData&) { onEnter(&Owner()); }
void EventTriggerListener::OnPointerExit(engine::PointerEventData&) { onExit(&Owner()); }
void EventTriggerListener::OnPointerDown(engine::PointerEventData&) { onDown(&Owner()); }
void EventTriggerListener::OnPointerUp(engine::PointerEventData&) { onUp(&Owner()); }
void EventTriggerListener::OnPointerClick(engine::PointerEventData&) { onClick(&Owner()); }
void EventTriggerListener::OnInitializePotentialDrag(engine::PointerEventData&) {
    onInitializePotentialDrag(&Owner());
}
void EventTriggerListener::OnBeginDrag(engine::PointerEventData&) { onBeginDrag(&Owner()); }
void EventTriggerListener::OnDrag(engine::PointerEventData&) { onDrag(&Owner()); }
void EventTriggerListener::OnEndDrag(engine::PointerEventData&) { onEndDrag(&Owner()); }
void EventTriggerListener::OnDrop(engine::PointerEventData&) { onDrop(&Owner()); }
void EventTriggerListener::OnUpdateSelected(engine::BaseEventData&) { onUpdateSelected(&Owner()); }
void EventTriggerListener::OnSelect(engine::BaseEventData&) { onSelect(&Owner()); }
void EventTriggerListener::OnDeselect(engine::BaseEventData&) { onDeselect(&Owner()); }

} // namespace YW::Guide
