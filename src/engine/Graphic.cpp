/*
 * Looks up the canvas enclosing a graphic's owner; a graphic without an owner gets null.
 */
#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/SceneObject.h"

namespace engine {

Canvas* Graphic::GetCanvas() const { return OwnerPtr() ? Canvas::Enclosing(Owner()) : nullptr; }

} // namespace engine
