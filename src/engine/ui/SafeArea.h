#pragma once
// Fits its rect to the screen's safe area: the anchors become the safe rectangle as fractions of the
// screen (offsets are left as they are, normally zero, so the rect covers exactly the safe area of a
// full-screen parent). Applied on enable and again whenever the screen size or safe area changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class SafeArea : public Component {
    ENGINE_COMPONENT(SafeArea)
  public:
    // Applies the current safe area now.
    void Apply();

  protected:
    void OnEnable() override;
    void Update(float dt) override;

  private:
    Rect appliedArea_{};
    int appliedW_ = -1, appliedH_ = -1;
};

} // namespace engine
