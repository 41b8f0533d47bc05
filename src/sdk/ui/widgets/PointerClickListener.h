#pragma once
// Runs `onClick` with its object when a pointer click reaches that object.
#include "engine/core/Component.h"
#include "engine/ui/input/Events.h"

#include <any>
#include <functional>

namespace engine {
class SceneObject;
}

namespace QM {

class PointerClickListener : public engine::Component, public engine::IPointerClickHandler {
    ENGINE_COMPONENT(PointerClickListener)

  public:
    using VoidDelegate = std::function<void(engine::SceneObject* go)>;

    PointerClickListener() = default;
    // Callbacks and values are bound at run time; a copy starts without them.
    PointerClickListener(const PointerClickListener& other) : engine::Component(other) {}

    VoidDelegate onClick;
    // Free for the caller; not read here.
    std::any parameter;
    std::any parameter1;

    // The listener of `go`, added when missing; null for a null `go`.
    static PointerClickListener* Get(engine::SceneObject* go);

    void OnPointerClick(engine::PointerEventData& e) override;
};

} // namespace QM
