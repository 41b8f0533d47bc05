/*
 * Finds the Screen for a component: from the runtime of its owner's scene, else from the current
 * runtime, else a shared default, so callers always get a valid reference.
 */
#include "engine/Screen.h"

#include "engine/Component.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

const Screen& ScreenOf(const Component& c) {
    if (const SceneObject* o = c.OwnerPtr())
        if (Runtime* rt = o->GetScene().GetRuntime()) return rt->GetScreen();
    if (Runtime* rt = Runtime::Current()) return rt->GetScreen();
    static const Screen fallback;
    return fallback;
}

} // namespace engine
