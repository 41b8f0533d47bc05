#pragma once
// Network reachability as the device reports it: nothing, carrier data or a local network (Wi-Fi). The
// host or the simulated Java side sets it; tests set it directly. Starts at LocalNetwork.
//
// Listeners run on the thread that calls Set (the main thread), only when the value really changes, in
// the order they were added. A listener may add or remove listeners and may call Set itself: the nested
// change is delivered to everybody first, and listeners that had not yet heard the older change skip it.
// A listener added with an owner is skipped (and dropped) once the owner is destroyed.
#include "engine/core/Object.h"

#include <functional>
#include <vector>

namespace engine {

enum class Reachability { NotReachable = 0, CarrierData = 1, LocalNetwork = 2 };

// "NotReachable", "CarrierData", "LocalNetwork".
const char* ReachabilityName(Reachability r);

class Network {
  public:
    using Listener = std::function<void(Reachability now)>;

    Reachability Get() const { return state_; }
    bool IsReachable() const { return state_ != Reachability::NotReachable; }
    void Set(Reachability r);

    // Returns an id for RemoveListener (ids are never 0 and never reused).
    int AddListener(Listener listener, Ref<Object> owner = {});
    void RemoveListener(int id);

  private:
    struct Entry {
        int id;
        Listener fn;
        Ref<Object> owner;
    };

    Reachability state_ = Reachability::LocalNetwork;
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    unsigned changeCount_ = 0;
};

} // namespace engine
