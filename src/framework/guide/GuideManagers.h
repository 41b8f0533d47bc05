#pragma once
// A step-by-step tour over a list of objects. When the component starts it shows the first step: a copy
// of the cover template "RectGuidance_Panel" under the manager, its hole aimed at the image of the step's
// object. Pressing that object shows the next step; pressing the last step's object hides the cover and
// ends the tour. Each step's press hook is taken off when the tour moves past it, so pressing an earlier
// object later does nothing. An empty tour shows nothing.
#include "framework/guide/GuideEventTriggerListener.h"
#include "framework/guide/GuideUIList.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace YW::Guide {

class GuideManagers : public engine::Component {
    ENGINE_COMPONENT(GuideManagers)
  public:
    static constexpr const char* CoverTemplate = "RectGuidance_Panel";

    GuideManagers() = default;
    // A copy has the steps but no progress, cover or hook of the original.
    GuideManagers(const GuideManagers& other) : engine::Component(other), guideList(other.guideList) {}

    std::vector<GuideUIList> guideList;
    // The next step to show.
    int currentIndex = 0;
    bool isFinish = false;
    engine::Ref<engine::SceneObject> maskPrefabs;

    // Shows step `currentIndex` and moves on; nothing once the tour is finished or every step was shown.
    void Next();

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    void Start() override;

  private:
    // Hooks a press of `go` that runs `onPress`, remembering the hook to take it off again.
    void Hook(engine::SceneObject* go, EventTriggerListener::UIDelegate onPress);
    void Unhook();
    void Finish();

    engine::Ref<EventTriggerListener> hooked_;
    EventTriggerListener::Callbacks::Handle hook_ = 0;
};

} // namespace YW::Guide
