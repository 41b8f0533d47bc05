/*
 * Places children one after another along a main axis and aligns each on its own across it.
 * Arrange fixes the order, then runs the main-axis pass, which shares out spare or lacking space
 * among all children, and the cross-axis pass, which treats each child separately. Both passes and
 * the size totals read child sizes through ChildSize, so they agree on when the group controls a
 * size and when the child keeps its own.
 */
#include "engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine {

// On an axis the group does not control, the child's current size serves as both minimum and
// preferred size, so such a child is never shrunk.
float HorizontalOrVerticalLayoutGroup::ChildSize(const SceneObject& child, int axis, bool min) const {
    if (!Controls(axis)) {
        Vec2 s = child.Transform().Size();
        return axis == 0 ? s.x : s.y;
    }
    return min ? ChildMinSize(child, axis) : ChildPreferredSize(child, axis);
}

Vec2 HorizontalOrVerticalLayoutGroup::TotalSize(bool min) const {
    std::vector<SceneObject*> children = LayoutChildren();
    float along = 0, across = 0;
    int cross = 1 - mainAxis_;
    for (SceneObject* c : children) {
        along += ChildSize(*c, mainAxis_, min);
        across = std::max(across, ChildSize(*c, cross, min));
    }
    // The empty check matters because size() is unsigned, and 0 - 1 would wrap to a huge gap
    // count.
    if (!children.empty()) along += spacing * static_cast<float>(children.size() - 1);
    along += PaddingTotal(mainAxis_);
    across += PaddingTotal(cross);
    return mainAxis_ == 0 ? Vec2{along, across} : Vec2{across, along};
}

void HorizontalOrVerticalLayoutGroup::Arrange(const std::vector<SceneObject*>& children) {
    std::vector<SceneObject*> ordered = children;
    if (reverseArrangement) std::reverse(ordered.begin(), ordered.end());
    ArrangeMain(ordered);
    ArrangeCross(ordered);
}

void HorizontalOrVerticalLayoutGroup::ArrangeMain(const std::vector<SceneObject*>& children) {
    int axis = mainAxis_;
    std::size_t n = children.size();
    if (n == 0) return;
    bool control = Controls(axis);
    bool expand = ForceExpands(axis);
    std::vector<float> sizes(n), mins(n), flex(n);
    float sumSizes = 0, sumMins = 0, sumFlex = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sizes[i] = ChildSize(*children[i], axis, false);
        mins[i] = ChildSize(*children[i], axis, true);
        float f = control ? ChildFlexibleSize(*children[i], axis) : 0;
        // Forced expansion gives each child a weight of at least 1, even where the group does not
        // control sizes; larger weights are kept.
        if (expand) f = std::max(f, 1.0f);
        flex[i] = f;
        sumSizes += sizes[i];
        sumMins += mins[i];
        sumFlex += f;
    }
    float gaps = spacing * static_cast<float>(n - 1);
    float inner = InnerSize(axis);
    float spare = inner - sumSizes - gaps;
    // Example: inner size 250, no spacing, two children with preferred 150 and minimum 100. Then t
    // = (250 - 200) / (300 - 200) = 0.5 and each becomes 125. If even the minimums do not fit, t
    // is 0 and the children overflow. Requiring sumSizes > sumMins also prevents a division by
    // zero.
    if (control && spare < 0 && sumSizes > sumMins) {
        // Too long: shrink every child from preferred towards min alike.
        float t = std::clamp((inner - gaps - sumMins) / (sumSizes - sumMins), 0.0f, 1.0f);
        for (std::size_t i = 0; i < n; ++i) sizes[i] = Lerp(mins[i], sizes[i], t);
        spare = 0;
    }
    std::vector<float> slotExtra(n, 0);
    float start = PaddingStart(axis);
    if (spare > 0 && sumFlex > 0) {
        for (std::size_t i = 0; i < n; ++i) {
            float share = spare * flex[i] / sumFlex;
            // Spare space is split by weight: 60 over weights 1 and 2 gives 20 and 40. A
            // controlled child grows by its share; otherwise only its slot grows, and the child is
            // aligned within it below.
            if (control)
                sizes[i] += share;
            else
                slotExtra[i] = share;
        }
    } else if (spare > 0) {
        // Nobody takes the spare space, so the whole row or column is shifted by the alignment
        // instead.
        start += spare * AlignmentFraction(axis);
    }
    float pos = start;
    for (std::size_t i = 0; i < n; ++i) {
        float at = pos + slotExtra[i] * AlignmentFraction(axis);
        SetChildAlongAxis(*children[i], axis, at, control ? sizes[i] : -1);
        pos += sizes[i] + slotExtra[i] + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::ArrangeCross(const std::vector<SceneObject*>& children) {
    int axis = 1 - mainAxis_;
    float inner = InnerSize(axis);
    bool control = Controls(axis);
    for (SceneObject* c : children) {
        float size = ChildSize(*c, axis, false);
        if (control) {
            float mn = ChildMinSize(*c, axis);
            bool flexible = ForceExpands(axis) || ChildFlexibleSize(*c, axis) > 0;
            // With inner size 200, a child of preferred 80 and minimum 50 stays at 80, or fills
            // 200 if flexible. The minimum wins over the inner size, so a minimum of 250
            // overflows.
            size = std::max(mn, flexible ? inner : std::min(size, inner));
        }
        float pos = PaddingStart(axis) + (inner - size) * AlignmentFraction(axis);
        SetChildAlongAxis(*c, axis, pos, control ? size : -1);
    }
}

// The main axis is part of the list, so a horizontal and a vertical group with equal settings
// still produce different values.
void HorizontalOrVerticalLayoutGroup::AppendSettings(std::vector<double>& out) const {
    out.insert(out.end(),
               {static_cast<double>(mainAxis_), spacing, static_cast<double>(childControlWidth),
                static_cast<double>(childControlHeight), static_cast<double>(childForceExpandWidth),
                static_cast<double>(childForceExpandHeight), static_cast<double>(reverseArrangement)});
}

} // namespace engine
