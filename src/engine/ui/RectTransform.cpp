/*
 * Derives rects, matrices and world coordinates from the stored anchors, pivot, anchored position
 * and size delta, and supplies the affine matrix maths for it. Sizes and positions are worked out
 * again on each call from the parent's rect, which depends on its own parent in turn, so a change
 * to an ancestor shows in the next query. World queries multiply the local matrices up the parent
 * chain. The layout setters work backwards, from the wanted offset, size or position to the stored
 * values.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"

#include <cmath>
#include <numbers>

namespace engine {

// A point is scaled, then rotated, then moved, because the scale multiplies whole columns of the
// rotation. With t = (10, 0, 0), a Z angle of 90 and s = (2, 1, 1), the point (1, 0, 0) becomes
// (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
Matrix4 Matrix4::TRS(Vec3 t, Vec3 e, Vec3 s) {
    constexpr float k = std::numbers::pi_v<float> / 180.0f;
    float cx = std::cos(e.x * k), sx = std::sin(e.x * k);
    float cy = std::cos(e.y * k), sy = std::sin(e.y * k);
    float cz = std::cos(e.z * k), sz = std::sin(e.z * k);
    // Rotation applied Z first, then X, then Y: R = Ry * Rx * Rz (row-major r[row][col]).
    float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Matrix4 out;
    for (int col = 0; col < 3; ++col) {
        float sc = col == 0 ? s.x : col == 1 ? s.y : s.z;
        for (int row = 0; row < 3; ++row) out.m[col * 4 + row] = r[row][col] * sc;
        out.m[col * 4 + 3] = 0;
    }
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    out.m[15] = 1;
    return out;
}

// The product applies `o` first and this matrix second, which is why LocalToWorld puts each parent
// on the left.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 out;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[col * 4 + k];
            out.m[col * 4 + row] = v;
        }
    return out;
}

Vec3 Matrix4::MultiplyPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves the translation out, so it suits directions and differences between points.
Vec3 Matrix4::MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4 Matrix4::Inverse() const {
    // Affine inverse: invert the 3x3 part, then the translation.
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix4 out;
    if (std::fabs(det) < 1e-12f) {
        // A zero scale collapses the space; map everything back to the origin of this frame.
        out.m[0] = out.m[5] = out.m[10] = 0;
        return out;
    }
    float inv = 1.0f / det;
    float r[9] = {(e * i - f * h) * inv, (c * h - b * i) * inv, (b * f - c * e) * inv,
                  (f * g - d * i) * inv, (a * i - c * g) * inv, (c * d - a * f) * inv,
                  (d * h - e * g) * inv, (b * g - a * h) * inv, (a * e - b * d) * inv};
    // r is row-major.
    out.m[0] = r[0];
    out.m[4] = r[1];
    out.m[8] = r[2];
    out.m[1] = r[3];
    out.m[5] = r[4];
    out.m[9] = r[5];
    out.m[2] = r[6];
    out.m[6] = r[7];
    out.m[10] = r[8];
    // From p' = A * p + t follows p = A^-1 * p' - A^-1 * t, so the new translation is the old one
    // put through the inverted 3x3 part and negated.
    Vec3 t{m[12], m[13], m[14]};
    out.m[12] = -(r[0] * t.x + r[1] * t.y + r[2] * t.z);
    out.m[13] = -(r[3] * t.x + r[4] * t.y + r[5] * t.z);
    out.m[14] = -(r[6] * t.x + r[7] * t.y + r[8] * t.z);
    return out;
}

void RectTransform::CopyValuesFrom(const RectTransform& o) {
    anchorMin_ = o.anchorMin_;
    anchorMax_ = o.anchorMax_;
    pivot_ = o.pivot_;
    anchoredPosition_ = o.anchoredPosition_;
    sizeDelta_ = o.sizeDelta_;
    z_ = o.z_;
    localEuler_ = o.localEuler_;
    localScale_ = o.localScale_;
}

namespace {
// Parent rect in the parent's local space; roots sit in an empty rect at the origin.
Rect ParentRect(const SceneObject& owner) {
    // LocalRect needs the parent's Size, which comes back here one level up; the recursion ends at
    // a root.
    if (const SceneObject* p = owner.Parent()) return p->Transform().LocalRect();
    return Rect{};
}
} // namespace

Vec2 RectTransform::OffsetMin() const { return anchoredPosition_ - sizeDelta_.Scale(pivot_); }

Vec2 RectTransform::OffsetMax() const { return anchoredPosition_ + sizeDelta_.Scale(Vec2{1, 1} - pivot_); }

// Moves the lower-left corner and keeps OffsetMax. From the default values, an x of -30 instead of
// -50 gives offset 20: the size delta drops to 80, the anchored position rises to 10, and the
// right edge stays at 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - OffsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset.Scale(Vec2{1, 1} - pivot_);
}

// Mirrors SetOffsetMin: weighting by the pivot keeps OffsetMin where it was.
void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - OffsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset.Scale(pivot_);
}

// With equal anchors the span is zero and the size delta is the size. With anchors 0 and 1 in a
// parent 800 wide, a delta of -20 gives 780.
Vec2 RectTransform::Size() const {
    Rect pr = ParentRect(*owner_);
    return Vec2{pr.width * (anchorMax_.x - anchorMin_.x), pr.height * (anchorMax_.y - anchorMin_.y)} +
           sizeDelta_;
}

// Solves Size for the delta on one axis. The anchored position is untouched, so the rect grows or
// shrinks around its pivot.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect pr = ParentRect(*owner_);
    if (axis == 0)
        sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
}

Rect RectTransform::LocalRect() const {
    Vec2 s = Size();
    return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// The reference point lies between the anchors at the pivot's fraction. In a parent whose x runs
// from -400 to 400, anchors 0 and 1 with pivot 0.5 put it at 0, so an anchored x of 10 gives 10.
Vec3 RectTransform::LocalPosition() const {
    Rect pr = ParentRect(*owner_);
    Vec2 anchor{Lerp(anchorMin_.x, anchorMax_.x, pivot_.x), Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
    Vec2 ref{pr.x + pr.width * anchor.x, pr.y + pr.height * anchor.y};
    Vec2 p = ref + anchoredPosition_;
    return {p.x, p.y, z_};
}

void RectTransform::SetLocalPosition(Vec3 p) {
    Vec3 cur = LocalPosition();
    anchoredPosition_ += Vec2{p.x - cur.x, p.y - cur.y};
    z_ = p.z;
}

Matrix4 RectTransform::LocalToParent() const {
    return Matrix4::TRS(LocalPosition(), localEuler_, localScale_);
}

Matrix4 RectTransform::LocalToWorld() const {
    Matrix4 m = LocalToParent();
    for (const SceneObject* p = owner_->Parent(); p; p = p->Parent()) m = p->Transform().LocalToParent() * m;
    return m;
}

Matrix4 RectTransform::WorldToLocal() const { return LocalToWorld().Inverse(); }

Vec3 RectTransform::Position() const { return LocalToWorld().MultiplyPoint({0, 0, 0}); }

// Local positions are measured in the parent's space, so the world point is converted there first.
void RectTransform::SetPosition(Vec3 world) {
    if (const SceneObject* p = owner_->Parent())
        SetLocalPosition(p->Transform().WorldToLocal().MultiplyPoint(world));
    else
        SetLocalPosition(world);
}

// Multiplies axis by axis and ignores rotation, so it is only an approximation below a rotated
// parent with uneven scale.
Vec3 RectTransform::LossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* p = owner_->Parent(); p; p = p->Parent())
        s = s.Scale(p->Transform().LocalScale());
    return s;
}

Vec3 RectTransform::TransformPoint(Vec3 local) const { return LocalToWorld().MultiplyPoint(local); }

Vec3 RectTransform::InverseTransformPoint(Vec3 world) const { return WorldToLocal().MultiplyPoint(world); }

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    Rect r = LocalRect();
    Matrix4 m = LocalToWorld();
    return {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x, r.yMax(), 0}),
            m.MultiplyPoint({r.xMax(), r.yMax(), 0}), m.MultiplyPoint({r.xMax(), r.y, 0})};
}

} // namespace engine
