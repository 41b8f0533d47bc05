/*
 * Forwards each engine input event to the matching callback chain, passing the owning object; the
 * three drag events also pass the event data. Get finds or adds the listener, so callbacks bound
 * from several places share one component.
 */
#include "framework/ui/EventTriggerListener.h"

#include "engine/core/SceneObject.h"

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
    if (!go) return nullptr;
    return go->GetOrAdd<EventTriggerListener>();
}

// An empty chain returns at once, so unbound events need no check here.
void EventTriggerListener::OnPointerEnter(engine::PointerEventData&) { onEnter(&Owner()); }
void EventTriggerListener::OnPointerExit(engine::PointerEventData&) { onExit(&Owner()); }
void EventTriggerListener::OnPointerDown(engine::PointerEventData&) { onDown(&Owner()); }
void EventTriggerListener::OnPointerUp(engine::PointerEventData&) { onUp(&Owner()); }
void EventTriggerListener::OnPointerClick(engine::PointerEventData&) { onClick(&Owner()); }
void EventTriggerListener::OnBeginDrag(engine::PointerEventData& e) { onBeginDrag(&Owner(), e); }
void EventTriggerListener::OnDrag(engine::PointerEventData& e) { onDrag(&Owner(), e); }
void EventTriggerListener::OnEndDrag(engine::PointerEventData& e) { onDragEnd(&Owner(), e); }
void EventTriggerListener::OnSelect(engine::BaseEventData&) { onSelect(&Owner()); }
void EventTriggerListener::OnUpdateSelected(engine::BaseEventData&) { onUpdateSelect(&Owner()); }
