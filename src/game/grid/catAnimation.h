#pragma once
// The walking cat of the main screen: the animated model of the cat on the journey.
//
// For now only the model reload after a merge exists, and it only logs "catAnimation SetCatImage": the
// models, their loading by icon and the petting come with the walking cat.
#include "engine/core/Component.h"

namespace Parlor {

class catAnimation : public engine::Component {
    ENGINE_COMPONENT(catAnimation)

  public:
    // Reloads the model from the save record's walking cat.
    void SetCatImage();
};

} // namespace Parlor
