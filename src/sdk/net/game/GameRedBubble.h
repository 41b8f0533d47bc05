#pragma once
// A bubble envelope's part of a reply ("GameBubble", "GameBubble__free" and the custom bubble games):
// the feature switch, today's count against the daily maximum, and the award and rate as sent.
#include "engine/io/JsonFields.h"

#include <nlohmann/json.hpp>

#include <string>

namespace QM {

struct GameRedBubble {
    bool envelope = false;
    int dailyEnvelope = 0;
    int dailyEnvelopeMax = 0;
    nlohmann::json award;
    std::string type;
    nlohmann::json rate;
    std::string json;
};

inline void ReadFields(engine::json::Fields& f, GameRedBubble& r) {
    f.Read("envelope", r.envelope)
        .Read("dailyEnvelope", r.dailyEnvelope)
        .Read("dailyEnvelopeMax", r.dailyEnvelopeMax)
        .Read("award", r.award)
        .Read("type", r.type)
        .Read("rate", r.rate)
        .Read("json", r.json);
}

} // namespace QM
