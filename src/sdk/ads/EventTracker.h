#pragma once
// The ad bridge's analytics component: hands one event to the Java side's tracker.
#include "engine/core/Component.h"
#include "sdk/net/TextDict.h"

#include <string>

namespace Vel::Lumo {

class EventTracker : public engine::Component {
    ENGINE_COMPONENT(EventTracker)

  public:
    // trackEvent(eventName, eventId, configVersionId, paramsJson) on the Java ad class, paramsJson being
    // the JSON object of `dic` (its pairs in insertion order), or an empty text when `dic` is null.
    // Nothing without a Java side or an open ad class.
    void TrackEvent(const std::string& eventName, const std::string& eventId,
                    const std::string& configVersionId, const QM::TextDict* dic);
};

} // namespace Vel::Lumo
