#pragma once
// The game's one entry to advertisements: turns an ad site or pop-up kind into the placement name the ad
// bridge knows. For now only the instance and Init that the game object calls at creation.
#include "framework/Singleton.h"

namespace Parlor {

class AdMgr : public Singleton<AdMgr> {
  public:
    AdMgr() = default;
    // Nothing to do: called at game creation so that the service exists from the start.
    void Init() {}
};

} // namespace Parlor
