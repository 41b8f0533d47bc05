/*
 * Turns a tap on a city button into a message 120 that carries the button's own name text, and
 * swaps the name plate's sprite for the highlighted one. Start connects the button to OnClick; the
 * map panel receives the message and calls SetData.
 */
#include "screens/map/Scenicltem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "sdk/SDKMananger.h"

namespace Parlor {

void Scenicltem::Start() {
    thisBtn = Owner().Get<engine::Button>();
    if (engine::Button* button = thisBtn.Get()) button->onClick.AddListener(this, [this] { OnClick(); });
}

// This text doubles as the city's key: the map compares it with the configured place, so a changed
// label no longer finds its city.
std::string Scenicltem::Name() const {
    const engine::Text* name = SceniclName.Get();
    return name ? name->text : std::string();
}

void Scenicltem::OnClick() {
    SDKMananger::instance().Track(kTapKey);
    Notification city(LanternEvent::UPCrtyName);
    city.SetString("UPCrtyName", Name());
    // Non-zero marks a tap, which lets the map ignore a request for the city it already shows.
    city.SetInt("UPCrtyClick", kCityClick);
    city.Send();
}

void Scenicltem::SetData(bool b) {
    if (!b) return;
    engine::Image* plate = nameBG.Get();
    const engine::Image* on = nameBgON.Get();
    // Only the sprite is taken over; both images have to be present.
    if (plate && on) plate->sprite = on->sprite;
}

void Scenicltem::RemapReferences(const engine::CloneMap& map) {
    map.Remap(SceniclName);
    map.Remap(nameBG);
    map.Remap(nameBgON);
    map.Remap(thisBtn);
}

void Scenicltem::Register(engine::ComponentRegistry& registry) {
    registry.Register<Scenicltem>("Parlor::Scenicltem", [](Scenicltem& c, const engine::PropertyReader& p) {
        c.SceniclName = p.Component<engine::Text>("SceniclName");
        c.nameBG = p.Component<engine::Image>("nameBG");
        c.nameBgON = p.Component<engine::Image>("nameBgON");
    });
}

} // namespace Parlor
