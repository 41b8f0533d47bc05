#pragma once
// Advertisement ids by placement name (carried, not read by the program).
#include <string>

namespace QM {

struct Side {
    std::string native;
    std::string home_ins;
    std::string unlock_ins;
    std::string installed_ins;
    std::string battery_ins;
    std::string wifi_ins;
};

} // namespace QM
