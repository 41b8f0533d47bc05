#pragma once
// The rectangle transform every SceneObject carries.
//
// Stored values follow the usual UI model: anchors (fractions of the parent's rect), pivot (fraction of the
// own rect), anchored position (pivot relative to the anchor reference point), size delta (size beyond the
// anchor span), z, local Euler rotation in degrees and local scale. The local position is derived:
// x/y = anchor reference point in the parent's local space + anchored position. One unit of a canvas is one
// reference pixel; world units come from the root canvas's scale (see Canvas).
#include "engine/core/Math.h"

#include <array>

namespace engine {

class SceneObject;

// Column-major 4x4 affine matrix.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4 TRS(Vec3 t, Vec3 eulerDegrees, Vec3 s);
    Matrix4 operator*(const Matrix4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
    Matrix4 Inverse() const;
};

class RectTransform {
  public:
    explicit RectTransform(SceneObject& owner) : owner_(&owner) {}
    // Copies the layout values, not the owner.
    void CopyValuesFrom(const RectTransform& o);

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vec2 v) { anchorMax_ = v; }
    void SetPivot(Vec2 v) { pivot_ = v; }
    void SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(Vec2 v) { sizeDelta_ = v; }
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Size of the own rect (parent rect span between the anchors plus the size delta).
    Vec2 Size() const;
    // Sets the size delta so the rect gets this size along the axis (0 = x, 1 = y).
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Own rect in local space (pivot at the origin).
    Rect LocalRect() const;

    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    Matrix4 LocalToParent() const;
    Matrix4 LocalToWorld() const;
    Matrix4 WorldToLocal() const;
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // World corners in the order lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> WorldCorners() const;

  private:
    SceneObject* owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};
    float z_ = 0;
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
};

} // namespace engine
