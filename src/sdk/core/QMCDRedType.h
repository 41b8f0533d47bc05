#pragma once
// How a countdown red envelope runs: a fixed envelope counts down only when asked, an automatic one
// starts again by itself. Stored in the template configuration as its number (0, 1) or its name.
namespace QM {

enum class QMCDRedType { Fix = 0, Auto = 1 };

} // namespace QM
