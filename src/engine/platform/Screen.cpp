/*
 * Resolves a component to a screen step by step: a missing owner or runtime falls through, ending
 * at one shared static default.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

const Screen& ScreenOf(const Component& c) {
    if (const SceneObject* o = c.OwnerPtr())
        if (Runtime* rt = o->GetScene().GetRuntime()) return rt->GetScreen();
    if (Runtime* rt = Runtime::Current()) return rt->GetScreen();
    static const Screen fallback;
    return fallback;
}

} // namespace engine
