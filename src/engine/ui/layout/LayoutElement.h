#pragma once
// Layout hints of one child for the layout group of its parent: sizes to use instead of the child's own
// (a negative value means "not set") and whether the group should leave the child out altogether.
#include "engine/core/Component.h"

namespace engine {

class LayoutElement : public Component {
    ENGINE_COMPONENT(LayoutElement)
  public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    // Share of the spare space the child takes when its group controls its size.
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

} // namespace engine
