/*
 * Routes click binding through EventTriggerListener::Get, checking for null before its result is
 * dereferenced.
 */
#include "framework/ui/ButtonClickHelper.h"

#include <utility>

void ButtonClickHelper::AddClickEvent(engine::SceneObject* go, EventTriggerListener::VoidDelegate callBack) {
    if (!go) return;
    EventTriggerListener::Get(go)->onClick += std::move(callBack);
}
