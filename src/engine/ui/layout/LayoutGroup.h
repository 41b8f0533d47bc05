#pragma once
// Base of the layout groups: places the active children of its object inside its rect, less padding.
//
// Children get their anchors set to the parent's top-left corner (their pivot is kept) and their anchored
// position (and, where the group controls it, their size) written. Left out are inactive children and
// those with an enabled LayoutElement whose ignoreLayout is on. Where the group does not control a
// child's size it uses the child's current size; where it does, the child's min / preferred / flexible
// sizes: from its LayoutElement where set, else a nested layout group's sizes, else its Image's sprite
// size as preferred, else 0.
// The layout is applied when the group starts (the frame after it was added, so that its settings can be
// filled in first) and on every later enable, on demand (ApplyLayout), and in the frame update whenever
// something it depends on changed: the set or order of children, their sizes, pivots and layout hints, the
// group's own size and its settings. A ContentSizeFitter on the same object is fitted first.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/TextAnchor.h"

#include <vector>

namespace engine {

class SceneObject;

class LayoutGroup : public Component {
  public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
        constexpr bool operator==(const Padding&) const = default;
    };

    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Fits a ContentSizeFitter on the same object, then places the children.
    void ApplyLayout();
    // Size the content would like: the padding plus what the children need.
    virtual Vec2 PreferredSize() const = 0;
    virtual Vec2 MinSize() const = 0;
    // The children this group places, in sibling order.
    std::vector<SceneObject*> LayoutChildren() const;

    // The sizes of a child as its layout group sees them (axis 0 = width, 1 = height).
    static float ChildMinSize(const SceneObject& child, int axis);
    static float ChildPreferredSize(const SceneObject& child, int axis);
    static float ChildFlexibleSize(const SceneObject& child, int axis);

  protected:
    void OnEnable() override;
    void Start() override;
    void Update(float dt) override;

    // Writes the positions (and sizes) of `children`.
    virtual void Arrange(const std::vector<SceneObject*>& children) = 0;
    // The settings of the concrete group, for change detection.
    virtual void AppendSettings(std::vector<double>& out) const = 0;

    // Size of the own rect along `axis` minus the padding on that axis.
    float InnerSize(int axis) const;
    float PaddingStart(int axis) const { return axis == 0 ? padding.left : padding.top; }
    float PaddingTotal(int axis) const {
        return axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    }
    // 0..1 share of the free space before the content along `axis` (0 = left / top).
    float AlignmentFraction(int axis) const;
    // Places `child` at `pos` from the parent's left (axis 0) or top (axis 1) edge; sets its size along
    // the axis when `size` is not negative.
    static void SetChildAlongAxis(SceneObject& child, int axis, float pos, float size = -1);

  private:
    std::vector<double> Signature() const;
    std::vector<double> applied_;
};

} // namespace engine
