#pragma once
// Where a recycling list's rows sit across the list: Left, Mid or Right in a vertical list; Top, Mid or
// Bottom in a horizontal one.
namespace QM {

enum class Alignment { Left = 0, Mid = 1, Right = 2, Top = 3, Bottom = 4 };

} // namespace QM
