/*
 * Builds the mesh of a disc or ring from points on one or two circles and answers presses from
 * those same points. OnPopulateMesh refills the edge lists on each rebuild, and
 * IsRaycastLocationValid counts ray crossings against them, so the click area changes with the
 * mesh and not with the fields. Update limits the thickness before the base class looks for rect
 * changes.
 */
#include "framework/widgets/CircleImage.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void CircleImage::Update(float dt) {
    float clamped = std::clamp(thickness, 0.0f, Owner().Transform().Size().x / 2);
    if (clamped != thickness) {
        thickness = clamped;
        // A filled disc does not use the thickness, so only a ring needs new vertices.
        if (!fill) SetVerticesDirty();
    }
    BaseImage::Update(dt);
}

void CircleImage::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    innerVertices.clear();
    outterVertices.clear();

    const engine::RectTransform& t = Owner().Transform();
    const engine::Vec2 size = t.Size();
    const float delta = 2 * std::numbers::pi_v<float> / static_cast<float>(segements);
    // Points drawn: never more than one full turn (a second turn would cancel the click test's count).
    const double share = std::clamp(static_cast<double>(fillPercent), 0.0, 1.0);
    // The product is cut to a whole number: 20 segements at 0.5 give 10 points, 18 degrees apart,
    // from 0 to 162. NaN is kept out because converting it to int is undefined, and with 0
    // segements the infinite delta is never used.
    const int n = segements > 0 && !std::isnan(fillPercent) ? static_cast<int>(share * segements) : 0;
    const float outer = size.x * t.Pivot().x;
    const float inner = outer - thickness;

    const engine::Vec4 uv = outerUV();
    // The pivot, local (0, 0), maps to the middle of the sprite's area. At width 100 and texture
    // range 0 to 1, x = 50 maps to 1.
    const engine::Vec2 uvCenter{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2};
    const engine::Vec2 uvScale{size.x != 0 ? (uv.z - uv.x) / size.x : 0,
                               size.y != 0 ? (uv.w - uv.y) / size.y : 0};
    auto add = [&](engine::Vec2 p) {
        vh.AddVert({p.x, p.y}, color, {uvCenter.x + p.x * uvScale.x, uvCenter.y + p.y * uvScale.y});
    };
    auto at = [&](int k, float radius) {
        float a = static_cast<float>(k) * delta;
        return engine::Vec2{radius * std::cos(a), radius * std::sin(a)};
    };
    const bool closed = fillPercent == 1;

    // The centre is vertex 0 and point k is vertex k + 1, so the fan joins neighbours through 0.
    // innerVertices stays empty, leaving one outline for the click test.
    if (fill) {
        add({0, 0});
        for (int k = 0; k < n; ++k) {
            engine::Vec2 p = at(k, outer);
            add(p);
            outterVertices.push_back(p);
        }
        for (int j = 1; j < n; ++j) vh.AddTriangle(j, 0, j + 1);
        if (closed && n > 0) vh.AddTriangle(n, 0, 1);
        return;
    }
    for (int k = 0; k < n; ++k) {
        engine::Vec2 in = at(k, inner);
        engine::Vec2 out = at(k, outer);
        add(in);
        innerVertices.push_back(in);
        add(out);
        outterVertices.push_back(out);
    }
    // Point k owns vertices 2k (inner) and 2k + 1 (outer), and two triangles fill the gap to the
    // next point. For n = 3, v takes 0 and 2; for n = 0 the signed bound is -2 and nothing is
    // drawn.
    for (int v = 0; v < 2 * n - 2; v += 2) {
        vh.AddTriangle(v + 1, v, v + 3);
        vh.AddTriangle(v, v + 2, v + 3);
    }
    if (closed && n > 0) {
        vh.AddTriangle(2 * n - 1, 2 * n - 2, 1);
        vh.AddTriangle(2 * n - 2, 0, 1);
    }
}

bool CircleImage::IsRaycastLocationValid(engine::Vec2 screenPoint, const engine::Camera* eventCamera) const {
    if (!activeSprite()) return true;
    engine::Vec2 local;
    if (!engine::Canvas::ScreenPointToLocalPoint(Owner(), screenPoint, eventCamera, local)) return false;
    // In the hole of a full ring the ray crosses both outlines, 2 in total, and misses; between
    // them it crosses one and hits.
    int count = Crossings(innerVertices, local) + Crossings(outterVertices, local);
    return count % 2 == 1;
}

int CircleImage::Crossings(const std::vector<engine::Vec2>& edge, engine::Vec2 p) {
    int count = 0;
    const std::size_t n = edge.size();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vec2 a = edge[i];
        const engine::Vec2 b = edge[(i + 1) % n];
        // The half-open range counts a corner shared by two edges once when the outline passes
        // through it, and skips horizontal edges, which would divide by zero below.
        if (!((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y))) continue;
        // For an edge from (10, 0) to (6, 4) and p.y = 2, x is 10 + 2 / 4 * -4 = 8.
        float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > p.x) ++count;
    }
    return count;
}
