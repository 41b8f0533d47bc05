#include "sdk/net/StepNet.h"

#include "engine/Log.h"

#include <string>

namespace QM {

engine::Ref<StepNet> StepNet::Instance;

void StepNet::Wake() { Instance.Reset(this); }

void StepNet::TrackActivated(int eventType) {
    engine::Log::Info("StepNet TrackActivated " + std::to_string(eventType) + " (no step requests yet)");
}

} // namespace QM
