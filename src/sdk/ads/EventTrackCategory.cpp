#include "sdk/ads/EventTrackCategory.h"

#include "engine/Log.h"

#include <nlohmann/json.hpp>

namespace QM {

void EventTrackCategory::Track(const std::string& eventName, const TextDict& dict) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : dict) params[key] = value;
    engine::Log::Info("Track " + eventName + " " + params.dump());
}

} // namespace QM
