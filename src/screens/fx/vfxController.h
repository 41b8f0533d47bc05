#pragma once
// A chooser of star effects for scene controls: each Changed* call stores its choice and replays. A replay
// destroys every live object tagged "Effects", then spawns the chosen background effect (none for 0) and
// the chosen star effect as new roots of the scene (tagged "Effects"), and hands the star count to the
// star controller made last. A choice outside its list spawns nothing of that list (logged).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

class vfxController : public engine::Component {
    ENGINE_COMPONENT(vfxController)
  public:
    // The tag of spawned effects.
    static constexpr const char* kEffectsTag = "Effects";

    // The five lists of star-effect templates.
    std::vector<engine::Ref<engine::SceneObject>> starFx01Templates;
    std::vector<engine::Ref<engine::SceneObject>> starFx02Templates;
    std::vector<engine::Ref<engine::SceneObject>> starFx03Templates;
    std::vector<engine::Ref<engine::SceneObject>> starFx04Templates;
    std::vector<engine::Ref<engine::SceneObject>> starFx05Templates;
    // The effect objects found for destruction by the last replay.
    std::vector<engine::Ref<engine::SceneObject>> DesStarFxObjs;
    std::vector<engine::Ref<engine::SceneObject>> bgFxTemplates;
    // Which of the five star lists (0 to 4).
    int currentStarImage = 0;
    // Index in that list.
    int currentStarFx = 0;
    // Star count handed to the star controller.
    int currentLevel = 0;
    // Background index; 0: none.
    int currentBgFx = 0;

    void ChangedStarImage(int i);
    void ChangedStarFX(int i);
    void ChangedLevel(int i);
    void ChangedBgFx(int i);
    void PlayStarFX();

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "vfxController" with the template loader: the six template lists as lists of objects.
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;

  private:
    // A copy of entry `index` of `list` as a new root of the scene; null (logged) when there is none.
    engine::SceneObject* Spawn(const std::vector<engine::Ref<engine::SceneObject>>& list, int index,
                               const char* what);
};
