#pragma once
// A BaseImage drawn as a disc, a sector or a ring, whose click area is the drawn shape.
//
// The shape is centred on the rect's pivot with the outer radius R = rect width * pivot x; a ring's inner
// radius is R - thickness. `segements` points make the full turn and the first fillPercent of them are
// drawn, starting at angle 0; only a full turn (fillPercent exactly 1) is closed. The outer (and, for a
// ring, inner) edge points of the last mesh are kept for the click test: a point is inside when a
// horizontal ray to its right crosses the edges an odd number of times (inside the disc, or between the
// two edges of a ring). Without an active sprite every point of the rect is valid. Texture coordinates
// map the rect onto the sprite's part of its texture.
//
// Every frame the thickness is kept between 0 and half the rect's width. The mesh is rebuilt when the
// graphic is marked dirty (a sprite change, enabling, a rect change); after changing the shape fields
// directly, call SetVerticesDirty.
#include "framework/widgets/BaseImage.h"

#include <vector>

class CircleImage : public BaseImage {
    ENGINE_COMPONENT(CircleImage)
  public:
    float fillPercent = 1;
    bool fill = true;
    float thickness = 5;
    int segements = 20;

    std::vector<engine::Vec2> innerVertices;
    std::vector<engine::Vec2> outterVertices;

    bool IsRaycastLocationValid(engine::Vec2 screenPoint, const engine::Camera* eventCamera) const override;

  protected:
    void Update(float dt) override;
    void OnPopulateMesh(engine::VertexHelper& vh) override;

  private:
    // Crossings of the horizontal ray from `p` to the right with the closed outline through `edge`.
    static int Crossings(const std::vector<engine::Vec2>& edge, engine::Vec2 p);
};
