/*
 * Draws the travel map: the check-in nodes of one displayed city, the walked share of its route,
 * and the city buttons. Wake collects the buttons and joins the message bus. An opening or message
 * 120 then picks a city, clears the old nodes and calls UPclock, which builds new ones, marks them
 * from the player record and hands on to the distance methods. ClockList and distanceSum describe
 * the city named in temporaryCrtyName, so they have to be rebuilt whenever that name changes.
 * Check-ins and journey ticks update the existing display in place.
 */
#include "screens/map/MapPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Slider.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResManager.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/data/NumberText.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "screens/map/ClockNode.h"
#include "screens/map/Scenicltem.h"
#include "sdk/SDKMananger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace Parlor {

namespace {

// The journey starts at the city of this level; the first city button belongs to it.
constexpr int kFirstCity = 2;
constexpr float kLineWidth = 8;

// Null when the game, its data service or the player record is absent. The pointer does not own
// the record, so callers fetch it anew in each method.
PlayerData* Player() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    return data ? data->playerData().get() : nullptr;
}

std::shared_ptr<Map> MapConfig() {
    Game* game = Game::instance();
    GameConfig* config = game ? game->gameConfig() : nullptr;
    return config ? config->GetConfig<Map>() : nullptr;
}

// The result points into the map, so the caller has to hold its shared pointer from MapConfig
// while using it.
const Scenic* FindCity(const Map& map, const std::string& name) {
    for (const auto& city : map.map)
        if (city && city->place == name) return city.get();
    return nullptr;
}

// The metres of the first landmark with that id; 0 for an id without a landmark or a distance that is
// not a whole number.
int DistanceOf(const Map& map, const std::string& id) {
    const std::optional<int> wanted = ParseWholeNumber(id);
    if (!wanted) return 0;
    const std::shared_ptr<Landmark> spot = map.FindLandmark(*wanted);
    return spot ? ParseWholeNumber(spot->distance).value_or(0) : 0;
}

// Looks the button up on the object because thisBtn is filled in the item's Start, while GetScenic
// needs the button during Wake.
engine::Button* ButtonOf(const Scenicltem& item) { return item.Owner().Get<engine::Button>(); }

// Fixed notation with two decimals: 0.25 becomes "25.00%". to_chars writes no terminating zero, so
// the string is built from the range up to end.
std::string Percent(float fraction) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, fraction * 100.0f, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00%";
    return std::string(buffer, end) + "%";
}

} // namespace

MapPanel::MapPanel(const MapPanel& o)
    : UIPanel(o), closeImage(o.closeImage), ClockObj(o.ClockObj), journeyText(o.journeyText),
      journeySlider(o.journeySlider), ScenicPanel(o.ScenicPanel), tieLinePanel(o.tieLinePanel),
      originNameText(o.originNameText), destinationText(o.destinationText) {}

void MapPanel::Wake() {
    AddClick(closeImage.Get(), [this](engine::SceneObject*, const std::any&) { OnClose(); });
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.AddNotification(LanternEvent::ClockNodeUpdate, DelMessageHandle::Of(this, &MapPanel::IsRecord));
    bus.AddNotification(LanternEvent::UPCrtyName, DelMessageHandle::Of(this, &MapPanel::UPCrtyName));
    bus.AddNotification(LanternEvent::AlreadyJourney, DelMessageHandle::Of(this, &MapPanel::AlreadyJourney));
    // SetCrtyData and CrtyName index ScenicList, so the buttons have to be collected before the
    // first city is shown.
    GetScenic();
}

void MapPanel::OnClose() {
    SDKMananger::instance().Track(std::string(kCloseKey));
    Close(false);
}

// The empty list is handled first, since std::clamp needs an upper bound that is not below the
// lower one. With 5 entries a stored number of 7 is read as 4, and -1 as 0.
int MapPanel::CurrentCity(const PlayerData& player) {
    if (player.recordCount.empty()) return 0;
    return std::clamp(player.currentCityID, 0, static_cast<int>(player.recordCount.size()) - 1);
}

// Compares names, not numbers. A true result also proves that the record and its currentMap exist,
// which IsRecord and IsRecord3 rely on when they use them unchecked.
bool MapPanel::ShowsCurrentCity() const {
    const PlayerData* player = Player();
    return player && player->currentMap && player->currentMap->name == temporaryCrtyName;
}

void MapPanel::OnLoadData(const ObjectArgs& args) {
    UIPanel::OnLoadData(args);
    PlayerData* player = Player();
    if (!player) return;
    const int current = CurrentCity(*player);
    // cityID is the city of the last rebuild by an opening, not the one on display. While it
    // equals the current city the nodes are kept, so an earlier city the player tapped is still
    // there at the next opening.
    if (current != cityID) {
        cityID = current;
        temporaryCrtyName = player->currentMap ? player->currentMap->name : std::string();
        ClearListNode();
        UPclock(temporaryCrtyName);
    }
    // Runs at each opening because clockCount may have grown while the nodes were kept; messages
    // 113 and 126 do not read it.
    IsRecord3();
    SetCrtyData();
}

// The child order decides the index, and SetCrtyData, CrtyName and CrtyLine turn a level into an
// index by subtracting 2. Moving a button in the template therefore gives its index to another
// city.
void MapPanel::GetScenic() {
    ScenicList.clear();
    if (engine::SceneObject* panel = ScenicPanel.Get())
        for (engine::SceneObject* child : panel->Children())
            if (Scenicltem* item = child->Get<Scenicltem>()) {
                if (engine::Button* button = ButtonOf(*item)) button->SetEnabled(false);
                ScenicList.emplace_back(item);
            }
    SetScenic();
}

// Matches buttons by name, while SetCrtyData goes by index. With current city 4, levels 2 to 4 are
// enabled and level 5 is passed over. Nothing is switched off here, so a repeat call just adds
// newly reached cities.
void MapPanel::SetScenic() {
    const PlayerData* player = Player();
    const std::shared_ptr<Map> map = MapConfig();
    if (player && map) {
        const int current = CurrentCity(*player);
        for (const auto& city : map->map) {
            if (!city || city->level == 1 || city->level > current) continue;
            for (const auto& ref : ScenicList) {
                Scenicltem* item = ref.Get();
                if (!item || item->Name() != city->place) continue;
                if (engine::Button* button = ButtonOf(*item)) button->SetEnabled(true);
                break;
            }
        }
    }
    SetCrtyData();
}

void MapPanel::SetCrtyData() {
    const PlayerData* player = Player();
    if (!player) return;
    // City 2 maps to entry 0 and city 5 to entry 3; cities 0 and 1 give a negative index and
    // highlight nothing.
    const int index = CurrentCity(*player) - kFirstCity;
    if (index < 0 || index >= static_cast<int>(ScenicList.size())) return;
    if (Scenicltem* item = ScenicList[static_cast<std::size_t>(index)].Get()) item->SetData(true);
}

// Appends to ClockList, so callers run ClearListNode first. An unknown city then leaves the list
// empty.
void MapPanel::UPclock(const std::string& tmpName) {
    const std::shared_ptr<Map> map = MapConfig();
    const Scenic* city = map ? FindCity(*map, tmpName) : nullptr;
    if (!city) {
        engine::Log::Warning("MapPanel: no configured city is named \"" + tmpName + "\"");
        return;
    }
    const std::vector<std::string> ids = Map::LandmarkIds(*city);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        engine::SceneObject* object = ResManager::Instance().LoadPrefab(kNodeTemplate);
        if (!object) continue; // the loader has logged it
        object->SetParent(ClockObj.Get(), false);
        object->Transform().SetLocalPosition({0, 0, 0});
        object->Transform().SetLocalScale({1, 1, 1});
        // Numbered by the nodes kept so far, not by i, so a prefab that failed to load leaves no
        // gap in the names.
        object->SetName("ClockNode" + std::to_string(ClockList.size()));
        if (ClockNode* node = object->Get<ClockNode>())
            ClockList.emplace_back(node);
        else
            GetScene().Destroy(object);
    }
    IsRecord2(*city);
    GetSubsectionDistance(*map, *city, ids);
}

void MapPanel::ClearListNode() {
    for (const auto& ref : ClockList)
        if (ClockNode* node = ref.Get()) {
            // Out of the node parent at once: the new nodes take the names and places of the old ones.
            node->Owner().SetParent(nullptr, false);
            GetScene().Destroy(&node->Owner());
        }
    ClockList.clear();
}

// Marks one node only: with 3 check-ins, the one at index 2. SumDistance then recalculates from
// the record and replaces what AlreadyJourney had added up.
void MapPanel::IsRecord(Notification&) {
    if (!ShowsCurrentCity()) return;
    PlayerData* player = Player();
    const int checkIns = player->GetRecordCount();
    if (checkIns < 1 || static_cast<int>(ClockList.size()) < checkIns) return;
    if (ClockNode* node = ClockList[static_cast<std::size_t>(checkIns - 1)].Get()) node->SetRecord(false);
    SumDistance(player->currentMap->name);
}

void MapPanel::IsRecord2(const Scenic& tmpScenic) {
    const PlayerData* player = Player();
    if (!player) return;
    const auto& records = player->recordCount;
    const int done = tmpScenic.level >= 0 && tmpScenic.level < static_cast<int>(records.size())
                         ? std::max(records[static_cast<std::size_t>(tmpScenic.level)], 0)
                         : 0;
    const int nodes = static_cast<int>(ClockList.size());
    const auto node = [this](int i) { return ClockList[static_cast<std::size_t>(i)].Get(); };
    for (int i = 0; i < std::min(done, nodes); ++i)
        if (ClockNode* n = node(i)) n->SetRecord(false);
    // A finished city has no open nodes, and clockCount belongs to the current city, so it must
    // not touch an earlier one.
    if (done >= nodes) return;
    for (int i = done; i < nodes; ++i)
        if (ClockNode* n = node(i)) n->SetData(true);
    // Overrides the loop above from clockCount on. With 5 nodes, 2 check-ins and clockCount 3,
    // nodes 0 and 1 are recorded, node 2 keeps true, and nodes 3 and 4 end up false.
    for (int i = std::max(player->clockCount, 0); i < nodes; ++i)
        if (ClockNode* n = node(i)) n->SetData(false);
}

void MapPanel::IsRecord3() {
    if (!ShowsCurrentCity()) return;
    PlayerData* player = Player();
    const int reached = player->clockCount;
    // Starts after the recorded nodes, so their state is left alone.
    for (int i = std::max(player->GetRecordCount(), 0); i < static_cast<int>(ClockList.size()); ++i)
        if (ClockNode* node = ClockList[static_cast<std::size_t>(i)].Get()) node->SetData(i < reached);
}

void MapPanel::GetSubsectionDistance(const Map& tmpMap, const Scenic& tmpScenic,
                                     const std::vector<std::string>& tmpLandmarks) {
    // The sum has to be complete before SumDistance runs, because SetDistance divides by it.
    distanceSum = 0;
    for (const std::string& id : tmpLandmarks) distanceSum += DistanceOf(tmpMap, id);
    CrtyName(tmpScenic.level - kFirstCity);
    SumDistance(tmpScenic.place);
}

// The displayed city is the origin and the next button's city the destination. With 5 buttons,
// index 1 shows the names of buttons 1 and 2, while index 4 shows button 4 and the end-of-route
// text. An index out of range leaves both texts unchanged.
void MapPanel::CrtyName(int tmpID) {
    const int count = static_cast<int>(ScenicList.size());
    if (tmpID < 0 || tmpID >= count) return;
    const auto name = [this](int i) {
        const Scenicltem* item = ScenicList[static_cast<std::size_t>(i)].Get();
        return item ? item->Name() : std::string();
    };
    if (engine::Text* origin = originNameText.Get()) origin->SetText(name(tmpID));
    if (engine::Text* destination = destinationText.Get())
        destination->SetText(tmpID + 1 >= count ? std::string(kLastCityText) : name(tmpID + 1));
}

void MapPanel::SumDistance(const std::string& CrtyName, int /*CrtyID*/) {
    Pedometer = 0;
    const PlayerData* player = Player();
    float shown = 0;
    if (player && player->currentMap && CrtyName == player->currentMap->name) {
        CalculateJourney();
        shown = Pedometer;
    } else {
        // A city other than the current one counts as walked in full: the share becomes 1, or 0
        // when it has no distances.
        Pedometer = static_cast<float>(distanceSum);
        shown = static_cast<float>(distanceSum);
    }
    SetDistance(shown);
}

void MapPanel::CalculateJourney() {
    const PlayerData* player = Player();
    const std::shared_ptr<Map> map = MapConfig();
    if (!player || !map) return;
    const int current = CurrentCity(*player);
    int before = 0;
    for (const auto& city : map->map)
        if (city && city->level < current)
            for (const std::string& id : Map::LandmarkIds(*city)) before += DistanceOf(*map, id);
    // step runs over the whole journey, so the routes of all lower levels are taken off. With 3000
    // metres in those cities and a step of 3500, 500 metres belong to this one.
    Pedometer = player->step - static_cast<float>(before);
}

void MapPanel::SetDistance(float move) {
    // A city without distances shows nothing walked rather than 0 / 0.
    const float fraction = distanceSum != 0 ? move / static_cast<float>(distanceSum) : 0.0f;
    // The slider takes the share itself and the text the share times 100: 500 of 2000 metres gives
    // 0.25 and "25.00%".
    if (engine::Slider* slider = journeySlider.Get()) slider->SetValue(fraction);
    if (engine::Text* text = journeyText.Get()) text->SetText(Percent(fraction));
}

void MapPanel::UPCrtyName(Notification& notify) {
    const PlayerData* player = Player();
    std::string name = notify.GetString("UPCrtyName");
    if (name.empty() && player && player->currentMap) name = player->currentMap->name;
    const int click = notify.GetInt("UPCrtyClick");
    // A tap on the displayed city would rebuild the same nodes. A message without a click value
    // goes on, so it can force that rebuild.
    if (click != 0 && name == temporaryCrtyName) return;
    const std::shared_ptr<Map> map = MapConfig();
    if (!map || !FindCity(*map, name)) {
        engine::Log::Warning("MapPanel: no configured city is named \"" + name + "\"; the map is unchanged");
        return;
    }
    temporaryCrtyName = name;
    ClearListNode();
    UPclock(name);
    SetScenic();
}

void MapPanel::AlreadyJourney(Notification& notify) {
    // Added even while an earlier city is displayed. The sum is not shown then, and SumDistance
    // sets Pedometer afresh when the current city returns.
    Pedometer += notify.GetFloat("Step");
    if (ShowsCurrentCity()) SetDistance(Pedometer);
}

// ---- Summaries and the connecting-line view ----

void MapPanel::GetDistance() {
    const std::shared_ptr<Map> map = MapConfig();
    if (!map) return;
    for (const auto& city : map->map)
        if (city)
            for (const std::string& id : Map::LandmarkIds(*city)) distanceSum += DistanceOf(*map, id);
}

// Measures by check-ins instead of steps: with landmarks of 300, 500 and 700 metres and 2
// check-ins, 800 count as walked. CrtyID picks the count and CrtyName the landmarks, so both have
// to mean the same city.
void MapPanel::SumDistance2(const std::string& CrtyName, int CrtyID) {
    const PlayerData* player = Player();
    const std::shared_ptr<Map> map = MapConfig();
    const Scenic* city = map ? FindCity(*map, CrtyName) : nullptr;
    if (!player || !city) return;
    const auto& records = player->recordCount;
    const int done = CrtyID >= 0 && CrtyID < static_cast<int>(records.size())
                         ? records[static_cast<std::size_t>(CrtyID)]
                         : 0;
    const std::vector<std::string> ids = Map::LandmarkIds(*city);
    int walked = 0;
    for (int i = 0; i < std::min(done, static_cast<int>(ids.size())); ++i)
        walked += DistanceOf(*map, ids[static_cast<std::size_t>(i)]);
    Pedometer = static_cast<float>(walked);
    SetDistance(Pedometer);
}

void MapPanel::InitCrtyLine() {
    tieImgaeList.clear();
    if (engine::SceneObject* panel = tieLinePanel.Get())
        for (engine::Image* image : panel->GetAllInChildren<engine::Image>(true))
            tieImgaeList.emplace_back(image);
}

void MapPanel::CrtyLine2() {
    const PlayerData* player = Player();
    if (!player) return;
    const int last = CurrentCity(*player) - kFirstCity;
    for (std::size_t i = 0; i < tieImgaeList.size(); ++i)
        if (engine::Image* image = tieImgaeList[i].Get())
            image->Owner().SetActive(static_cast<int>(i) <= last);
}

// Draws only the segments added since the last call. With tmpSceniclID 0 and current city 5,
// target is 3 and lines join buttons 0-1, 1-2 and 2-3; a repeat call for the same city draws
// nothing.
void MapPanel::CrtyLine() {
    const PlayerData* player = Player();
    if (!player) return;
    const int target = CurrentCity(*player) - kFirstCity;
    const int buttons = static_cast<int>(ScenicList.size());
    for (int a = std::max(tmpSceniclID, 0); a < target && a + 1 < buttons; ++a) {
        const Scenicltem* from = ScenicList[static_cast<std::size_t>(a)].Get();
        const Scenicltem* to = ScenicList[static_cast<std::size_t>(a + 1)].Get();
        if (!from || !to) continue;
        engine::SceneObject* line = ResManager::Instance().LoadPrefab(kLineTemplate);
        if (!line) continue;
        line->SetParent(tieLinePanel.Get(), false);
        const engine::Vec3 pa = from->Owner().Transform().Position();
        const engine::Vec3 pb = to->Owner().Transform().Position();
        line->Transform().SetPosition(pa);
        const float dx = pa.x - pb.x;
        const float dy = pa.y - pb.y;
        line->Transform().SetSizeDelta(
            {kLineWidth, std::sqrt(dx * dx + dy * dy + (pa.z - pb.z) * (pa.z - pb.z))});
        // The angle is that of the direction from the second button back to the first, and the
        // image's length runs along its height. For a second button straight to the right, dx is
        // negative and dy is 0: 180 + 270 = 450 degrees, a quarter turn that lays the line flat.
        const float degrees = std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float> + 270.0f;
        line->Transform().SetLocalEulerAngles({0, 0, degrees});
    }
    tmpSceniclID = target;
}

// Lists the same references as the copy constructor and Register; a new template object has to be
// added in all three.
void MapPanel::RemapReferences(const engine::CloneMap& map) {
    UIPanel::RemapReferences(map);
    map.Remap(closeImage);
    map.Remap(ClockObj);
    map.Remap(journeyText);
    map.Remap(journeySlider);
    map.Remap(ScenicPanel);
    map.Remap(tieLinePanel);
    map.Remap(originNameText);
    map.Remap(destinationText);
}

void MapPanel::Register(engine::ComponentRegistry& registry) {
    registry.Register<MapPanel>("Parlor::MapPanel", [](MapPanel& c, const engine::PropertyReader& p) {
        LoadUIPanelProperties(c, p);
        c.closeImage = p.Object("closeImage");
        c.ClockObj = p.Object("ClockObj");
        c.journeyText = p.Component<engine::Text>("journeyText");
        c.journeySlider = p.Component<engine::Slider>("journeySlider");
        c.ScenicPanel = p.Object("ScenicPanel");
        c.tieLinePanel = p.Object("tieLinePanel");
        c.originNameText = p.Component<engine::Text>("originNameText");
        c.destinationText = p.Component<engine::Text>("destinationText");
    });
}

} // namespace Parlor
