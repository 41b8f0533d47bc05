#pragma once
// The ad statistics of a reward-game request, sent only on the ad-event call: which kind the event is
// about (1 or 0 each) and the event kind (1: shown).
#include "sdk/net/RecordWriter.h"

namespace QM {

struct GameServerAdStat {
    int video = 0;
    int interstitial = 0;
    int statType = 0;

    void Write(JsonOut& out) const {
        out.Add("video", video).Add("interstitial", interstitial).Add("statType", statType);
    }
};

} // namespace QM
