#pragma once
// Direction of a recycling list.
namespace QM {

enum class Layout { Vertical = 0, Horizontal = 1 };

} // namespace QM
