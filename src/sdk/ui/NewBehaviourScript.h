#pragma once
// A behaviour of a test screen whose operations are meant for its buttons; no code calls them. onclick
// shows the rewarded video "block_refresh" straight through the ad bridge, Buried tracks an event.
#include "engine/core/Component.h"

#include <string>

class NewBehaviourScript : public engine::Component {
    ENGINE_COMPONENT(NewBehaviourScript)

  public:
    // The rewarded video "block_refresh", not only from the cache, with a show callback that does
    // nothing. Nothing happens while the ad bridge is not up.
    void onclick();
    // The analytics event `str`.
    void Buried(const std::string& str);
    void onclickBtn() {}
};
