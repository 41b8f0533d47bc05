#pragma once
// The per-game extension fields of a reward-game request; a caller sets only what its game needs and
// unset fields stay empty. For now only the savings-pot deposit's field.
#include <optional>
#include <string>

namespace QM {

struct GameServerRequestExtends {
    std::optional<std::string> addYuanbao;
};

} // namespace QM
