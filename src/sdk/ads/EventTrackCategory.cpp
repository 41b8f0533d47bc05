/*
 * Funnels the four Track overloads into Send, which finds a tracker, logs the event name and
 * passes the event on. The overloads differ only in where the tracker comes from and whether there
 * is a parameter map.
 */
#include "sdk/ads/EventTrackCategory.h"

#include "engine/platform/Log.h"
#include "sdk/ads/EventTracker.h"
#include "sdk/ads/SdkMgr.h"

namespace QM {

void EventTrackCategory::Track(Vel::Lumo::EventTracker* eventTracker, const std::string& eventName) {
    Send(eventTracker, eventName, nullptr);
}

void EventTrackCategory::Track(Vel::Lumo::EventTracker* eventTracker, const std::string& eventName,
                               const TextDict& dict) {
    // Passed as a pointer so that null can mean "no map", which stays distinct from an empty one.
    Send(eventTracker, eventName, &dict);
}

void EventTrackCategory::Send(Vel::Lumo::EventTracker* eventTracker, const std::string& eventName,
                              const TextDict* dict) {
    if (!eventTracker) {
        Vel::Lumo::SdkMgr::Init();
        eventTracker = Vel::Lumo::SdkMgr::EventTracker.Get();
    }
    // Checked again because Init may leave the tracker missing; the event is then dropped, not
    // queued.
    if (!eventTracker) {
        engine::Log::Warning("Track " + eventName + ": no event tracker, the event is dropped");
        return;
    }
    // The name only: parameter values may carry messages of the servers.
    engine::Log::Info("Track " + eventName);
    eventTracker->TrackEvent(eventName, "", "", dict);
}

void EventTrackCategory::Track(const std::string& eventName) {
    Send(Vel::Lumo::SdkMgr::EventTracker.Get(), eventName, nullptr);
}

void EventTrackCategory::Track(const std::string& eventName, const TextDict& dict) {
    Send(Vel::Lumo::SdkMgr::EventTracker.Get(), eventName, &dict);
}

} // namespace QM
