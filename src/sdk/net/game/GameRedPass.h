#pragma once
// The level-pass envelope's part of a reply ("GamePassEnvelope"): the feature switch, the
// interstitial schedule and today's envelope count against its daily maximum.
#include "engine/io/JsonFields.h"

namespace QM {

struct GameRedPass {
    bool envelope = false;
    bool interstitial = false;
    int interstitialBegin = 0;
    int interstitialClose = 0;
    int interstitialMax = 0;
    int dailyEnvelope = 0;
    int dailyEnvelopeMax = 0;
};

inline void ReadFields(engine::json::Fields& f, GameRedPass& r) {
    f.Read("envelope", r.envelope)
        .Read("interstitial", r.interstitial)
        .Read("interstitialBegin", r.interstitialBegin)
        .Read("interstitialClose", r.interstitialClose)
        .Read("interstitialMax", r.interstitialMax)
        .Read("dailyEnvelope", r.dailyEnvelope)
        .Read("dailyEnvelopeMax", r.dailyEnvelopeMax);
}

} // namespace QM
