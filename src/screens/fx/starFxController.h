#pragma once
// Stars that appear one after the other: from the start (and from every Reset) the first three stars are
// hidden, then one more shows every `delay` seconds until `ea` have shown; one `delay` after the last the
// sequence ends. A down-arrow key press restarts it. Indexes past the star list are skipped with a log line.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

class starFxController : public engine::Component {
    ENGINE_COMPONENT(starFxController)
  public:
    // The star objects.
    std::vector<engine::Ref<engine::SceneObject>> starFX;
    // How many stars to show.
    int ea = 0;
    // Stars shown so far.
    int currentEa = 0;
    // Seconds between stars.
    float delay = 0;
    // Seconds left to the next star.
    float currentDelay = 0;
    bool isEnd = false;

    // The last instance created (held weakly: null once it is gone).
    static engine::Ref<starFxController> myStarFxController;

    void Reset();

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "starFxController" with the template loader: `starFX` (list of objects), `ea` (int),
    // `delay` (seconds).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;
    void Start() override;
    void Update(float dt) override;

  private:
    // Star `index`, or null (with a log line) when the list has none there.
    engine::SceneObject* Star(int index) const;
};
