/*
 * Computes the shape of a grid of equal cells, the size it asks for, and the place of each child
 * in it. Arrange gets columns and rows from GridShape, turns them into a block size, aligns that
 * block in the padded rect and then maps each child index to a cell. The size queries choose their
 * own column and row counts, because they are asked before the final rect is known.
 */
#include "engine/ui/layout/GridLayoutGroup.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Integer division rounded up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows. A divisor of
// zero or less gives 0.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }
} // namespace

int GridLayoutGroup::FittingCells(int axis) const {
    float cell = axis == 0 ? cellSize.x : cellSize.y;
    float gap = axis == 0 ? spacing.x : spacing.y;
    if (cell + gap <= 0) return 1;
    // n cells need n * cell + (n - 1) * gap, so one gap is added to the inner size before
    // dividing. With an inner width of 320, cells of 100 and gaps of 10 this is 330 / 110 = 3. The
    // small 0.001 keeps an exact fit from being floored to one cell less by rounding error.
    int n = static_cast<int>(std::floor((InnerSize(axis) + gap + 0.001f) / (cell + gap)));
    return std::max(1, n);
}

void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
    columns = rows = 0;
    if (count <= 0) return;
    int cellsX, cellsY;
    switch (constraint) {
    case Constraint::FixedColumnCount:
        cellsX = Count();
        cellsY = CeilDiv(count, cellsX);
        break;
    case Constraint::FixedRowCount:
        cellsY = Count();
        cellsX = CeilDiv(count, cellsY);
        break;
    default:
        cellsX = FittingCells(0);
        cellsY = FittingCells(1);
        break;
    }
    // The start axis is settled first and the other follows from it. For 7 children in a flexible
    // grid with room for 3 across and 1 down, columns is 3 and rows is raised from 1 to 3, so
    // every child gets a cell. Columns never exceed the child count: 2 children under a fixed
    // count of 4 use 2 columns.
    if (startAxis == Axis::Horizontal) {
        columns = std::clamp(cellsX, 1, count);
        rows = std::clamp(cellsY, 1, CeilDiv(count, columns));
        // A flexible grid grows downwards when the rect holds too few rows.
        rows = std::max(rows, CeilDiv(count, columns));
    } else {
        rows = std::clamp(cellsY, 1, count);
        columns = std::clamp(cellsX, 1, CeilDiv(count, rows));
        columns = std::max(columns, CeilDiv(count, rows));
    }
}

Vec2 GridLayoutGroup::BlockSize(int columns, int rows) const {
    // There is one gap fewer than cells: 3 cells of 100 with gaps of 10 span 320. The zero case
    // avoids returning a negative gap.
    auto span = [](int n, float cell, float gap) { return n <= 0 ? 0 : n * cell + (n - 1) * gap; };
    return {span(columns, cellSize.x, spacing.x), span(rows, cellSize.y, spacing.y)};
}

Vec2 GridLayoutGroup::PreferredSize() const {
    int n = static_cast<int>(LayoutChildren().size());
    int columns, rows;
    switch (constraint) {
    case Constraint::FixedColumnCount:
        columns = std::min(Count(), std::max(n, 1));
        rows = CeilDiv(n, Count());
        break;
    case Constraint::FixedRowCount:
        rows = std::min(Count(), std::max(n, 1));
        columns = CeilDiv(n, Count());
        break;
    default:
        // As many columns as the current width holds; as square as possible when asked for the width.
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        // The height follows the columns that fit now, not the square guess above. For 10 children
        // the width asks for 4 columns, but if 5 fit at present the height is that of 2 rows.
        rows = CeilDiv(n, std::min(FittingCells(0), std::max(n, 1)));
        break;
    }
    if (n == 0) columns = rows = 0;
    Vec2 block = BlockSize(columns, rows);
    return {block.x + PaddingTotal(0), block.y + PaddingTotal(1)};
}

Vec2 GridLayoutGroup::MinSize() const {
    if (constraint != Constraint::Flexible) return PreferredSize();
    int n = static_cast<int>(LayoutChildren().size());
    // A flexible grid can shrink to one column in width, yet its minimum height still uses the
    // columns that fit the current width, the same row count as in PreferredSize.
    Vec2 block = BlockSize(n > 0 ? 1 : 0, CeilDiv(n, std::min(FittingCells(0), std::max(n, 1))));
    return {block.x + PaddingTotal(0), block.y + PaddingTotal(1)};
}

void GridLayoutGroup::Arrange(const std::vector<SceneObject*>& children) {
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int columns, rows;
    GridShape(n, columns, rows);
    Vec2 block = BlockSize(columns, rows);
    // A block larger than the inner rect makes the free space negative, so it overflows according
    // to the alignment: 320 in 300 at fraction 0.5 starts 10 before the padding edge.
    float startX = PaddingStart(0) + (InnerSize(0) - block.x) * AlignmentFraction(0);
    float startY = PaddingStart(1) + (InnerSize(1) - block.y) * AlignmentFraction(1);
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % columns;
            y = i / columns;
        } else {
            x = i / rows;
            y = i % rows;
        }
        // Mirroring changes only the cell, not the fill order. With 3 columns filled row by row,
        // child 3 is at x = 0, y = 1, and from the right it goes to x = 2.
        if (fromRight) x = columns - 1 - x;
        if (fromBottom) y = rows - 1 - y;
        SetChildAlongAxis(*children[i], 0, startX + x * (cellSize.x + spacing.x), cellSize.x);
        SetChildAlongAxis(*children[i], 1, startY + y * (cellSize.y + spacing.y), cellSize.y);
    }
}

void GridLayoutGroup::AppendSettings(std::vector<double>& out) const {
    out.insert(out.end(), {cellSize.x, cellSize.y, spacing.x, spacing.y, static_cast<double>(startCorner),
                           static_cast<double>(startAxis), static_cast<double>(constraint),
                           static_cast<double>(constraintCount)});
}

} // namespace engine
