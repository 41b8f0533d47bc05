#pragma once
// Lays the children out in a grid of equal cells (every child is sized to cellSize).
//
// The number of columns and rows: FixedColumnCount and FixedRowCount take constraintCount for one and
// as many as needed for the other; Flexible fits as many cells per row / column as the inner rect holds
// (at least one). Cells are filled from startCorner along startAxis (Horizontal: row by row), and the
// block of used cells is placed inside the padded rect by childAlignment.
#include "engine/ui/layout/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup)
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    Vec2 PreferredSize() const override;
    Vec2 MinSize() const override;
    // Columns and rows used for `count` children with the current rect and settings.
    void GridShape(int count, int& columns, int& rows) const;

  protected:
    void Arrange(const std::vector<SceneObject*>& children) override;
    void AppendSettings(std::vector<double>& out) const override;

  private:
    int Count() const { return constraintCount < 1 ? 1 : constraintCount; }
    // Cells that fit along `axis` in the inner rect (at least 1).
    int FittingCells(int axis) const;
    Vec2 BlockSize(int columns, int rows) const;
};

} // namespace engine
