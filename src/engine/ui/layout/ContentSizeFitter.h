#pragma once
// Sizes its own rect to what the layout group on the same object needs (its min or preferred size), per
// axis; scroll lists use it so their content grows with the items. Without a layout group a LayoutElement
// on the object gives the sizes. Fitted when it starts, on later enables, in the
// frame update, and by the layout group before that lays out.
#include "engine/core/Component.h"

namespace engine {

class ContentSizeFitter : public Component {
    ENGINE_COMPONENT(ContentSizeFitter)
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the fit now; true when the rect's size changed.
    bool Fit();

  protected:
    void OnEnable() override;
    void Start() override;
    void Update(float dt) override;
};

} // namespace engine
