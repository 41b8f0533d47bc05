/*
 * Stores the reachability last passed to Set; before the first Set, Get reports LocalNetwork.
 */
#pragma once
namespace engine {
enum class Reachability { NotReachable = 0, CarrierData = 1, LocalNetwork = 2 };
class Network {
  public:
    Reachability Get() const { return state_; }
    void Set(Reachability r) { state_ = r; }

  private:
    Reachability state_ = Reachability::LocalNetwork;
};
} // namespace engine
