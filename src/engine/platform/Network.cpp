#include "engine/platform/Network.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <string>

namespace engine {

const char* ReachabilityName(Reachability r) {
    switch (r) {
    case Reachability::NotReachable:
        return "NotReachable";
    case Reachability::CarrierData:
        return "CarrierData";
    case Reachability::LocalNetwork:
        return "LocalNetwork";
    }
    return "?";
}

void Network::Set(Reachability r) {
    if (r == state_) return;
    Log::Info(std::string("Network: ") + ReachabilityName(state_) + " -> " + ReachabilityName(r));
    state_ = r;
    unsigned change = ++changeCount_;

    // Listeners whose owner died go before anyone is called.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const Entry& e) { return e.owner.Identity() != nullptr && !e.owner; }),
                     listeners_.end());
    // Copy: listeners may add or remove listeners. One removed during this pass is not called.
    auto snapshot = listeners_;
    for (auto& entry : snapshot) {
        if (changeCount_ != change) return; // a newer change has been delivered to everybody
        bool present = std::any_of(listeners_.begin(), listeners_.end(),
                                   [&](const Entry& e) { return e.id == entry.id; });
        if (!present) continue;
        if (entry.owner.Identity() != nullptr && !entry.owner) continue;
        if (entry.fn) entry.fn(r);
    }
}

int Network::AddListener(Listener listener, Ref<Object> owner) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener), std::move(owner)});
    return id;
}

void Network::RemoveListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.id == id; }),
        listeners_.end());
}

} // namespace engine
