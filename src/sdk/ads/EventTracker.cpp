#include "sdk/ads/EventTracker.h"

#include "engine/platform/JavaBridge.h"
#include "sdk/ads/ImpController.h"

#include <nlohmann/json.hpp>

namespace Vel::Lumo {

void EventTracker::TrackEvent(const std::string& eventName, const std::string& eventId,
                              const std::string& configVersionId, const QM::TextDict* dic) {
    engine::java::Bridge* bridge = Native::ImpController::OpenClass();
    if (!bridge) return;
    std::string paramsJson;
    if (dic) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *dic) params[key] = value;
        // Texts that are not valid UTF-8 are passed with the bad bytes replaced rather than dropped.
        paramsJson = params.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    bridge->CallVoid(Native::ImpController::AD_CONTROLLER_PATH, "trackEvent",
                     {eventName, eventId, configVersionId, paramsJson});
}

} // namespace Vel::Lumo
