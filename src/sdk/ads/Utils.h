#pragma once
// Device and configuration queries of the ad bridge, answered by the app's Java side. For now the user
// agent, which the request pipeline sends with every request, and the channel name, which the reward
// requests carry; the other queries come with the ad bridge.
#include "engine/Component.h"

#include <string>

namespace Vel::Lumo {

class Utils : public engine::Component {
    ENGINE_COMPONENT(Utils)

  public:
    // The Java side's getUserAgent(), opening the ad class first when needed; empty without a Java side
    // or when the class cannot be opened.
    static std::string GetUserAgent();
    // The Java side's getChannelName() (the app's distribution channel), opening the ad class first when
    // needed; empty without a Java side or when the class cannot be opened.
    static std::string GetChannelName();
};

} // namespace Vel::Lumo
