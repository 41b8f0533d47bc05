#pragma once
// One city button of the travel map, placed on each city button of the template "Map/MapPanel". Its
// name text is the city's `place` in the map configuration. A tap asks the map to show that city
// (message 120 with "UPCrtyClick" 22). The map switches the button component off when the panel is
// created and on for every city reached so far.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Button;
class ComponentRegistry;
class Image;
class Text;
} // namespace engine

namespace Parlor {

class Scenicltem : public engine::Component {
    ENGINE_COMPONENT(Scenicltem)
  public:
    static constexpr int kCityClick = 22;
    static constexpr const char* kTapKey = "地图_点击城市";

    // The city's name.
    engine::Ref<engine::Text> SceniclName;
    // The name plate, and the image whose sprite is the highlighted plate.
    engine::Ref<engine::Image> nameBG;
    engine::Ref<engine::Image> nameBgON;
    // The city button: the object's own button, taken when the item starts.
    engine::Ref<engine::Button> thisBtn;

    // The city's name as shown ("" without a name text).
    std::string Name() const;

    // Tracks the tap and sends 120 with "UPCrtyName" = the name and "UPCrtyClick" = 22.
    void OnClick();
    // true: the plate takes the highlighted sprite; false changes nothing.
    void SetData(bool b);

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "Parlor::Scenicltem": `SceniclName` (engine::Text), `nameBG`, `nameBgON` (engine::Image).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Start() override;
};

} // namespace Parlor
