#pragma once
// Base of visible UI elements (Image, Text): colour and whether it catches pointer raycasts. Nothing is
// drawn; every visual property is state.
//
// Dirty marking: a graphic whose look changed marks the parts that must be rebuilt: layout (the sizes it
// reports), vertices (its mesh) and material. A live graphic with a mark is rebuilt before the next
// input delivery or raycast (see EventSystem), or at once by Rebuild(); one marked while not live waits
// until it is enabled. Each marking call counts once in dirtyCount(), so a caller can tell whether a
// change marked anything. Graphics that are never marked never build a mesh.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/VertexHelper.h"

#include <cstdint>
#include <memory>

namespace engine {

class Canvas;
struct Texture;

class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Nearest enclosing canvas (null when the graphic is not under one).
    Canvas* GetCanvas() const;

    void SetAllDirty();
    void SetLayoutDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    bool IsLayoutDirty() const { return (dirty_ & kLayout) != 0; }
    bool IsVerticesDirty() const { return (dirty_ & kVertices) != 0; }
    bool IsMaterialDirty() const { return (dirty_ & kMaterial) != 0; }
    std::uint64_t dirtyCount() const { return dirtyCount_; }
    // Clears every mark; when the vertices were marked the mesh is filled again first.
    void Rebuild();
    // The mesh of the last rebuild (empty before the first) and how many times it was filled.
    const VertexHelper& mesh() const { return mesh_; }
    std::uint64_t meshBuildCount() const { return meshBuilds_; }

    // Texture the graphic is drawn with; the default white texture unless a subclass has its own.
    virtual std::shared_ptr<const Texture> mainTexture() const;
    // The engine's default texture: one opaque white pixel (the same object every time).
    static const std::shared_ptr<const Texture>& WhiteTexture();

  protected:
    // Fills the mesh. By default: the rect (local space, pivot at the origin) as two triangles in the
    // graphic's colour, texture coordinates 0..1 from the lower-left corner.
    virtual void OnPopulateMesh(VertexHelper& vh);
    void OnEnable() override;

  private:
    static constexpr unsigned kLayout = 1, kVertices = 2, kMaterial = 4;
    void Mark(unsigned parts);
    void QueueRebuild();

    unsigned dirty_ = 0;
    std::uint64_t dirtyCount_ = 0;
    std::uint64_t meshBuilds_ = 0;
    VertexHelper mesh_;
};

} // namespace engine
