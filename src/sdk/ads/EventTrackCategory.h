#pragma once
// The SDK's and the game's analytics entry point: one named event with text parameters (in insertion
// order), sent through the ad bridge's tracker with an empty event id and configuration version. Without
// a tracker the bridge is brought up first (Vel::Lumo::SdkMgr::Init) and its tracker used. An event
// tracked without a parameter map reaches the Java side with an empty parameter text; an empty map is
// sent as "{}". Callers put no token, device id, payment account or name into the parameters.
#include "sdk/net/TextDict.h"

#include <string>

namespace Vel::Lumo {
class EventTracker;
}

namespace QM {

class EventTrackCategory {
  public:
    EventTrackCategory() = delete;

    static void Track(Vel::Lumo::EventTracker* eventTracker, const std::string& eventName);
    static void Track(Vel::Lumo::EventTracker* eventTracker, const std::string& eventName,
                      const TextDict& dict);
    // The same with the bridge's own tracker.
    static void Track(const std::string& eventName);
    static void Track(const std::string& eventName, const TextDict& dict);

  private:
    static void Send(Vel::Lumo::EventTracker* eventTracker, const std::string& eventName,
                     const TextDict* dict);
};

} // namespace QM
