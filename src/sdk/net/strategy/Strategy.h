#pragma once
// A strategy switch as a key and a value.
#include <string>

namespace QM {

struct Strategy {
    std::string key;
    std::string value;
};

} // namespace QM
