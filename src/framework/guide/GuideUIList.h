#pragma once
// One step of a GuideManagers tour: the object whose image the highlight is aimed at and which the player
// presses to go on.
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

namespace YW::Guide {

struct GuideUIList {
    engine::Ref<engine::SceneObject> go;
};

} // namespace YW::Guide
