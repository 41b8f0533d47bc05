#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

Canvas* Graphic::GetCanvas() const { return OwnerPtr() ? Canvas::Enclosing(Owner()) : nullptr; }

} // namespace engine
