#pragma once
// The travel map (EnumUI 4, template "Map/MapPanel"): one button per city of the built-in map, the
// check-in nodes of the city on display, its name and the next city's, and how much of the displayed
// city's route the walking cat has covered (slider and percentage). It only reads the journey state
// (player record and map configuration); the journey is run by the main screen and the data service.
//
// The bus handlers of 113, 120 and 126 are registered when the panel object is created and never
// removed: a pooled map keeps following the journey. The display is the current city unless the player
// tapped an earlier one; only while it shows the current city do an opening and message 113 refresh its
// nodes (an earlier city stays all "已打卡" at 100.00%). Message 120 with a non-zero "UPCrtyClick" that
// names the city on display does nothing; any other rebuilds the named city, or the current one when the
// name is empty; a name no configured city has is logged and changes nothing.
//
// The record is read within its sizes: list indexes out of range are skipped, the current city is the
// record's city number clamped to its check-in list (as GetRecordCount reads it, without storing it).
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/UIPanel.h"

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ClockNode;
class Notification;

namespace engine {
class ComponentRegistry;
class Image;
class SceneObject;
class Slider;
class Text;
} // namespace engine

namespace Parlor {

class Map;
class PlayerData;
class Scenic;
class Scenicltem;

class MapPanel : public UIPanel {
    ENGINE_COMPONENT(MapPanel)
  public:
    static constexpr std::string_view kNodeTemplate = "Map/ClockNode";
    static constexpr std::string_view kLineTemplate = "Map/line";
    static constexpr std::string_view kLastCityText = "已到终点";
    static constexpr std::string_view kCloseKey = "地图_关闭";

    MapPanel() = default;
    // A copy takes the template's objects only: lists and counters belong to the original's run.
    MapPanel(const MapPanel& o);

    // Template objects.
    engine::Ref<engine::SceneObject> closeImage;
    engine::Ref<engine::SceneObject> ClockObj;
    engine::Ref<engine::Text> journeyText;
    engine::Ref<engine::Slider> journeySlider;
    engine::Ref<engine::SceneObject> ScenicPanel;
    engine::Ref<engine::SceneObject> tieLinePanel;
    engine::Ref<engine::Text> originNameText;
    engine::Ref<engine::Text> destinationText;

    // Name of the displayed city.
    std::string temporaryCrtyName;
    // The displayed city's nodes, in the order of its landmark list.
    std::vector<engine::Ref<ClockNode>> ClockList;
    // The city buttons in child order; entry i belongs to the city of level i + 2.
    std::vector<engine::Ref<Scenicltem>> ScenicList;
    // The current city for which an opening last built the nodes.
    int cityID = 0;
    // Sum of the landmark distances of the displayed city.
    int distanceSum = 0;
    // Metres walked inside the displayed city.
    float Pedometer = 0;
    // Index of the last city up to which connecting lines were drawn.
    int tmpSceniclID = 0;
    std::vector<engine::Ref<engine::Image>> tieImgaeList;

    void OnLoadData(const ObjectArgs& args) override;

    // Collects the city buttons (switched off), then SetScenic.
    void GetScenic();
    // Switches on the buttons of the cities reached so far (level 2 up to the current one), then
    // SetCrtyData.
    void SetScenic();
    // Highlights the current city's name plate.
    void SetCrtyData();
    // Builds the nodes of the named city.
    void UPclock(const std::string& tmpName);
    void ClearListNode();
    // 113: the newest check-in of the current city shows "已打卡".
    void IsRecord(Notification& notify);
    // The node states of a freshly built list of `tmpScenic`.
    void IsRecord2(const Scenic& tmpScenic);
    // The open and not-yet-reached nodes from the current city's counts.
    void IsRecord3();
    void GetSubsectionDistance(const Map& tmpMap, const Scenic& tmpScenic,
                               const std::vector<std::string>& tmpLandmarks);
    // Origin and destination names from the city button `tmpID`.
    void CrtyName(int tmpID);
    // The walked share of the named city; `CrtyID` is not used.
    void SumDistance(const std::string& CrtyName, int CrtyID = 0);
    // Pedometer = the metres walked inside the current city.
    void CalculateJourney();
    // Slider and percentage for `move` metres of the displayed city.
    void SetDistance(float move);
    // 120: shows the named city.
    void UPCrtyName(Notification& notify);
    // 126: adds the metres of the last journey tick.
    void AlreadyJourney(Notification& notify);

    // Summaries and the connecting-line view, which the current template does not use.
    void GetDistance();
    void SumDistance2(const std::string& CrtyName, int CrtyID);
    void InitCrtyLine();
    void CrtyLine();
    void CrtyLine2();

    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "Parlor::MapPanel": the UIPanel settings and every template object above under its own
    // name (`journeyText`, `originNameText`, `destinationText` engine::Text, `journeySlider`
    // engine::Slider, the others objects).
    static void Register(engine::ComponentRegistry& registry);

  protected:
    void Wake() override;

  private:
    void OnClose();
    // The current city's number, clamped to the record's check-in list; 0 without a record.
    static int CurrentCity(const PlayerData& player);
    // Whether the display is the current city.
    bool ShowsCurrentCity() const;
};

} // namespace Parlor
