#pragma once
// The SDK's and the game's analytics entry point: one named event with text parameters (in insertion
// order). For now the event is only written to the development log as
//   "Track <name> <parameters as a JSON object>"
// (parameters {} when there are none); the hand-over to the Java side's tracker comes with the ad
// bridge. Callers put no token, device id, payment account or name into the parameters.
#include "sdk/net/TextDict.h"

#include <string>

namespace QM {

class EventTrackCategory {
  public:
    EventTrackCategory() = delete;

    static void Track(const std::string& eventName, const TextDict& dict = {});
};

} // namespace QM
