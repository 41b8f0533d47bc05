#pragma once
// The swaying label of a halo: when its object is created it starts rocking to -3 degrees about z and
// back, 0.5 s each way, forever. PauseSway freezes it where it is; ResumeSway lets it go on from there.
// The sway keeps running while the halo is hidden and dies with the object.
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class ComponentRegistry;
class Text;
} // namespace engine

class DrawImage : public engine::Component {
    ENGINE_COMPONENT(DrawImage)
  public:
    DrawImage() = default;
    // A copy takes the label reference only: the sway belongs to the original.
    DrawImage(const DrawImage& o) : engine::Component(o), textImage(o.textImage) {}

    // The label.
    engine::Ref<engine::Text> textImage;
    // The sway sequence; inactive before the object wakes.
    engine::TweenHandle mySway;

    void SetText(std::string str);
    void ResumeSway();
    void PauseSway();

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "DrawImage" with the template loader: `textImage` (`engine::Text`).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;
};
