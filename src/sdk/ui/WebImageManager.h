#pragma once
// The SDK's web image loader, carried by the SDK entry's object. For now an empty component: loading and
// caching pictures come with the reward screens that show them.
#include "engine/core/Component.h"

namespace QM {

class WebImageManager : public engine::Component {
    ENGINE_COMPONENT(WebImageManager)
};

} // namespace QM
