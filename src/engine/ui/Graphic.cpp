/*
 * Tracks which parts of a visible element are out of date and refills its mesh on demand. Marking
 * sets bits and, for a live graphic, queues it with the runtime's event system; Rebuild then fills
 * the mesh if needed and clears the bits. Subclasses change the shape through OnPopulateMesh and
 * the texture through mainTexture.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/input/EventSystem.h"

namespace engine {

Canvas* Graphic::GetCanvas() const { return OwnerPtr() ? Canvas::Enclosing(Owner()) : nullptr; }

void Graphic::SetAllDirty() { Mark(kLayout | kVertices | kMaterial); }
void Graphic::SetLayoutDirty() { Mark(kLayout); }
void Graphic::SetVerticesDirty() { Mark(kVertices); }
void Graphic::SetMaterialDirty() { Mark(kMaterial); }

// Marks accumulate until the next rebuild. SetAllDirty raises the count by one, not by three,
// because it passes its bits in a single call.
void Graphic::Mark(unsigned parts) {
    ++dirtyCount_;
    dirty_ |= parts;
    if (IsLive()) QueueRebuild();
}

void Graphic::QueueRebuild() {
    if (Runtime* rt = GetScene().GetRuntime()) rt->Events().QueueGraphicRebuild(*this);
}

void Graphic::OnEnable() {
    // Picks up marks made while the graphic was not live, which Mark recorded without queueing. An
    // override that skips this call leaves them waiting.
    if (dirty_ != 0) QueueRebuild();
}

void Graphic::Rebuild() {
    // Layout and material marks alone leave the mesh and its build count untouched. The old
    // vertices are cleared first, since OnPopulateMesh appends.
    if (dirty_ & kVertices) {
        mesh_.Clear();
        OnPopulateMesh(mesh_);
        ++meshBuilds_;
    }
    dirty_ = 0;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    Rect r = OwnerPtr() ? Owner().Transform().LocalRect() : Rect{};
    vh.AddVert({r.x, r.y}, color, {0, 0});
    vh.AddVert({r.x, r.yMax()}, color, {0, 1});
    vh.AddVert({r.xMax(), r.yMax()}, color, {1, 1});
    vh.AddVert({r.xMax(), r.y}, color, {1, 0});
    // Indices follow the order of the AddVert calls: lower left, upper left, upper right, lower
    // right. Both triangles share the diagonal from 0 to 2.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

std::shared_ptr<const Texture> Graphic::mainTexture() const { return WhiteTexture(); }

const std::shared_ptr<const Texture>& Graphic::WhiteTexture() {
    static const std::shared_ptr<const Texture> white =
        std::make_shared<const Texture>(Texture{1, 1, {255, 255, 255, 255}});
    return white;
}

} // namespace engine
