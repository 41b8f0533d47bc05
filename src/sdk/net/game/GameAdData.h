#pragma once
// Which ad kinds one block of a reward-game reply covers (cached, expected or actually wanted).
#include "engine/io/JsonFields.h"

namespace QM {

struct GameAdData {
    bool video = false;
    bool interstitial = false;
    bool natives = false;
};

inline void ReadFields(engine::json::Fields& f, GameAdData& r) {
    f.Read("video", r.video).Read("interstitial", r.interstitial).Read("natives", r.natives);
}

} // namespace QM
