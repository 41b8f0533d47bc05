#pragma once
// The mesh a graphic builds for itself: vertices (position in the rect's local space, colour, texture
// coordinate) and triangles as index triples. Nothing draws it; the counts and positions are state.
#include "engine/core/Math.h"

#include <cstddef>
#include <vector>

namespace engine {

struct UIVertex {
    Vec3 position{};
    Color color{};
    Vec2 uv0{};
};

class VertexHelper {
  public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    void AddVert(Vec3 position, Color color, Vec2 uv0) { vertices_.push_back({position, color, uv0}); }
    void AddTriangle(int a, int b, int c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }

    std::size_t currentVertCount() const { return vertices_.size(); }
    std::size_t currentIndexCount() const { return indices_.size(); }
    std::size_t triangleCount() const { return indices_.size() / 3; }
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

  private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
