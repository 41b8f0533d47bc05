#pragma once
// Shared work of the horizontal and vertical layout groups: children in a row (or column) separated by
// `spacing`, in sibling order (reversed with reverseArrangement).
//
// Along the row: a controlled child gets its preferred size, plus a share of the spare space in
// proportion to its flexible size (at least 1 with childForceExpand), or, when the row does not fit,
// a size between its min and preferred. An uncontrolled child keeps its size; with childForceExpand the
// spare space is spread as equal gaps and each child sits in its slot by the alignment. Without spare
// space to hand out, the row as a whole is placed by childAlignment.
// Across: a controlled child fills the inner size when it is flexible (or childForceExpand), else takes
// its preferred size (never more than the inner size, never less than its min); each child is placed
// by childAlignment.
#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    Vec2 PreferredSize() const override { return TotalSize(false); }
    Vec2 MinSize() const override { return TotalSize(true); }

  protected:
    explicit HorizontalOrVerticalLayoutGroup(int mainAxis) : mainAxis_(mainAxis) {}

    void Arrange(const std::vector<SceneObject*>& children) override;
    void AppendSettings(std::vector<double>& out) const override;

  private:
    bool Controls(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
    bool ForceExpands(int axis) const { return axis == 0 ? childForceExpandWidth : childForceExpandHeight; }
    float ChildSize(const SceneObject& child, int axis, bool min) const;
    Vec2 TotalSize(bool min) const;
    void ArrangeMain(const std::vector<SceneObject*>& children);
    void ArrangeCross(const std::vector<SceneObject*>& children);

    int mainAxis_;
};

} // namespace engine
