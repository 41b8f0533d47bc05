#pragma once
// The free spins of the day of the red-envelope wheel, as an integer text.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct TurntableTiems {
    std::string freeTotalTimes;
};

inline void ReadFields(engine::json::Fields& f, TurntableTiems& r) {
    f.Read("freeTotalTimes", r.freeTotalTimes);
}

} // namespace QM
