// The travel map on the real start scene: the game's own player record and map configuration drive it,
// the data service answers check-ins (112) with its own 113 and 120, and the tests send what the journey
// engine sends (120 without payload on arrival, 126 each second).
#include "screens/map/MapPanel.h"
#include "screens/map/ClockNode.h"
#include "screens/map/Scenicltem.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Slider.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/GameSceneFixture.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "support/JavaFixture.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kRoot = "Canvas/UIRoot/PanelLayer/MapPanel";
constexpr int kMapId = static_cast<int>(EnumUI::MapPanel);
constexpr int kSignInId = static_cast<int>(EnumUI::SignInPanel);

// Leg distances of the first cities (metres per spot).
const std::vector<int> kCity2 = {3866, 6511, 8555, 9966, 19999};
const std::vector<int> kCity3 = {8999, 16788, 28488, 49999, 89999};
constexpr int kCity2Total = 48897;
constexpr int kCity3Total = 194273;
constexpr int kCity4Total = 311940;

int Sum(const std::vector<int>& legs, int n) {
    int s = 0;
    for (int i = 0; i < n; ++i) s += legs[static_cast<std::size_t>(i)];
    return s;
}

class MapPanelTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        java = std::make_unique<testing_support::JavaFixture>(rt());
        StartGame();
    }
    void TearDown() override {
        java.reset();
        GameSceneFixture::TearDown();
    }

    Parlor::PlayerData& Player() { return *Parlor::Game::instance()->dataService()->playerData(); }
    Parlor::Map& MapConfig() { return *Parlor::Game::instance()->gameConfig()->GetConfig<Parlor::Map>(); }

    std::string Place(int level) {
        for (const auto& city : MapConfig().map)
            if (city->level == level) return city->place;
        return {};
    }

    // The record as the journey leaves it in city `city`: every earlier city fully checked in,
    // `checkIns` check-ins here, the cat heading for spot `reached` + 1 (clockCount), `step` metres
    // walked in all.
    void SetJourney(int city, int checkIns, int reached, float step) {
        Parlor::PlayerData& p = Player();
        // The data service's own city record (it also appends a check-in entry, replaced below).
        p.currentMap = Parlor::Game::instance()->dataService()->GetMap(city);
        p.currentCityID = city;
        p.recordCount.assign(static_cast<std::size_t>(city) + 1, 0);
        for (int level = 2; level < city; ++level)
            p.recordCount[static_cast<std::size_t>(level)] = Spots(level);
        p.recordCount[static_cast<std::size_t>(city)] = checkIns;
        p.clockCount = reached;
        p.step = step;
    }
    int Spots(int level) {
        for (const auto& city : MapConfig().map)
            if (city->level == level) {
                int n = 1;
                for (char ch : city->landmarks) n += ch == ',';
                return n;
            }
        return 0;
    }

    Parlor::MapPanel* Open() {
        auto* map = dynamic_cast<Parlor::MapPanel*>(UIManager::Instance().OpenUI(EnumUI::MapPanel, {}));
        StepFrames(1);
        return map;
    }
    static bool IsOpen(int id) {
        auto& open = UIManager::Instance().dicOpenPanels;
        auto it = open.find(id);
        return it != open.end() && it->second.Get() != nullptr;
    }

    static std::string Path(const std::string& relative) { return std::string(kRoot) + "/" + relative; }
    std::string TextAt(const std::string& relative) {
        engine::SceneObject* o = rt().GetScene().Find(Path(relative));
        engine::Text* t = o ? o->Get<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    // One node as seen: 'D' checked in, 'O' open, 'N' not yet reached, '?' anything else (a wrong mix of
    // text, colour, gift, marker and button).
    static char State(const ClockNode& node) {
        const std::string text = node.text->text;
        const engine::Color colour = node.text->color;
        const std::string gift = node.conditionImage->sprite ? node.conditionImage->sprite->path : "";
        const bool marker = node.pitchImage->Owner().ActiveSelf();
        const bool tappable = node.thisButton->interactable;
        if (text == "打卡" && colour == ClockNode::kOpenColor && gift == "Texture/libao_2" && marker &&
            tappable)
            return 'O';
        if (colour != ClockNode::kPlainColor || marker || tappable) return '?';
        if (text == "已打卡" && gift == "Texture/libao_1") return 'D';
        if (text == "未打卡" && gift == "Texture/libao_3") return 'N';
        return '?';
    }
    // The states of the displayed nodes, in order; the nodes must be the children ClockNode0... of
    // ClockObj in list order.
    std::string States(const Parlor::MapPanel& map) {
        std::string out;
        engine::SceneObject* parent = rt().GetScene().Find(Path("ClockObj"));
        for (std::size_t i = 0; i < map.ClockList.size(); ++i) {
            const ClockNode* node = map.ClockList[i].Get();
            if (!node) return out + "<gone>";
            EXPECT_EQ(node->Owner().Name(), "ClockNode" + std::to_string(i));
            EXPECT_EQ(node->Owner().Parent(), parent);
            out += State(*node);
        }
        EXPECT_EQ(parent ? parent->ChildCount() : 0, map.ClockList.size());
        return out;
    }
    float SliderValue() {
        engine::SceneObject* o = rt().GetScene().Find(Path("journeySlider"));
        return o ? o->Get<engine::Slider>()->value() : -1;
    }
    bool ButtonOn(int level) {
        engine::SceneObject* o = rt().GetScene().Find(Path("ScenicPanel/City" + std::to_string(level)));
        return o && o->Get<engine::Button>()->Enabled();
    }
    std::string PlateOf(int level) {
        engine::SceneObject* o = rt().GetScene().Find(Path("ScenicPanel/City" + std::to_string(level)));
        const Parlor::Scenicltem* item = o ? o->Get<Parlor::Scenicltem>() : nullptr;
        return item && item->nameBG->sprite ? item->nameBG->sprite->path : "";
    }
    std::size_t Tracks(const std::string& key) const { return java->Events(key).size(); }

    // What the journey engine sends: a tick of `metres` (126) and the arrival at the next spot (120 with
    // no payload), with the record changed as it changes it.
    void Walk(float metres) {
        Player().step += metres;
        Notification tick(LanternEvent::AlreadyJourney);
        tick.SetFloat("Step", metres);
        tick.Send();
    }
    void Arrive() {
        Player().clockCount = Player().GetRecordCount() + 1;
        Notification(LanternEvent::UPCrtyName).Send();
    }
    // What a check-in sends: 112, which the data service answers.
    static void CheckIn() { Notification(LanternEvent::AddRecordCount).Send(); }
    static void ShowCity(const std::string& name, int click) {
        Notification n(LanternEvent::UPCrtyName);
        n.SetString("UPCrtyName", name);
        n.SetInt("UPCrtyClick", click);
        n.Send();
    }

    std::unique_ptr<testing_support::JavaFixture> java;
};

TEST_F(MapPanelTest, NodesNamesAndShareFollowTheCityShownAndTheCurrentCounts) {
    struct Case {
        const char* name;
        int city, checkIns, reached;
        float step;
        std::optional<int> tap; // a city button tapped after the opening
        const char* states;
        int origin, destination; // city levels; 0: "已到终点"
        const char* percent;
    };
    const float atSpot3 = static_cast<float>(Sum(kCity2, 3));
    const Case cases[] = {
        {"new player", 2, 0, 0, 0, {}, "NNNNN", 2, 3, "0.00%"},
        {"at the first spot", 2, 0, 1, 3866, {}, "ONNNN", 2, 3, "7.91%"},
        {"first spot checked in, on the way", 2, 1, 1, 3866 + 1000, {}, "DNNNN", 2, 3, "9.95%"},
        {"two done, third reached", 2, 2, 3, atSpot3, {}, "DDONN", 2, 3, "38.72%"},
        {"two reached, one done", 2, 0, 2, 3866 + 6511, {}, "OONNN", 2, 3, "21.22%"},
        {"city 2 all done", 2, 5, 5, kCity2Total, {}, "DDDDD", 2, 3, "100.00%"},
        {"a new city", 3, 0, 0, kCity2Total, {}, "NNNNN", 3, 4, "0.00%"},
        {"new city, half a leg", 3, 0, 0, kCity2Total + 4499.5f, {}, "NNNNN", 3, 4, "2.32%"},
        {"an earlier city tapped", 3, 1, 1, kCity2Total + 8999, 2, "DDDDD", 2, 3, "100.00%"},
        {"city 4 tapped from city 5", 5, 0, 0, kCity2Total + kCity3Total + kCity4Total, 4, "DDDDD", 4, 5,
         "100.00%"},
        {"the last city", 9, 0, 1, 0, {}, "ONNNN", 9, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetJourney(c.city, c.checkIns, c.reached, c.step);
        Parlor::MapPanel* map = Open();
        ASSERT_NE(map, nullptr);
        if (c.tap && !testing_support::Tap(rt(), Path("ScenicPanel/City" + std::to_string(*c.tap)))) return;
        EXPECT_EQ(States(*map), c.states);
        EXPECT_EQ(TextAt("originNameText"), Place(c.origin));
        EXPECT_EQ(TextAt("destinationText"), c.destination ? Place(c.destination) : "已到终点");
        if (std::string(c.percent) != "-") {
            EXPECT_EQ(TextAt("journeyText"), c.percent);
            EXPECT_NEAR(SliderValue() * 100, std::stof(c.percent), 0.005f);
        }
        // Buttons only for the cities reached, the current city's plate highlighted.
        for (int level = 2; level <= 9; ++level) EXPECT_EQ(ButtonOn(level), level <= c.city) << level;
        EXPECT_EQ(PlateOf(c.city), "Texture/map/namePlateOn");
        if (c.city < 9) {
            EXPECT_EQ(PlateOf(c.city + 1), "Texture/map/namePlate");
        }
        UIManager::Instance().CloseUI(map, true);
        StepFrames(1);
    }
}

// A new player's whole first city on one pooled map: the arrival, a tap on the open node, the data
// service's answer to the check-in, the next legs, and the move to the next city.
TEST_F(MapPanelTest, APooledMapFollowsTheJourneyAndItsCheckIns) {
    Parlor::MapPanel* map = Open();
    ASSERT_NE(map, nullptr);
    // One button per city from level 2, in level order, named as the configuration names it.
    ASSERT_EQ(map->ScenicList.size(), 8u);
    for (std::size_t i = 0; i < map->ScenicList.size(); ++i)
        EXPECT_EQ(map->ScenicList[i]->Name(), Place(static_cast<int>(i) + 2)) << i;
    EXPECT_EQ(States(*map), "NNNNN");
    EXPECT_TRUE(ButtonOn(2));
    EXPECT_FALSE(ButtonOn(3));

    if (!testing_support::Tap(rt(), Path("closeImage"))) return;
    EXPECT_EQ(Tracks("地图_关闭"), 1u);
    EXPECT_FALSE(IsOpen(kMapId));
    EXPECT_EQ(map->Owner().Parent()->Name(), "Pool");

    // Walking while the map waits in the pool, then the arrival at the first spot.
    for (int i = 0; i < 10; ++i) Walk(1.21f);
    EXPECT_EQ(map->journeyText->text, "0.02%");
    Walk(3866 - 12.1f);
    Arrive();
    EXPECT_EQ(map->journeyText->text, "7.91%");

    ASSERT_EQ(Open(), map);
    EXPECT_EQ(States(*map), "ONNNN");
    EXPECT_EQ(TextAt("journeyText"), "7.91%");

    // Only the open node reacts to a tap.
    if (!testing_support::Tap(rt(), Path("ClockObj/ClockNode1"))) return;
    EXPECT_FALSE(IsOpen(kSignInId));
    EXPECT_EQ(Tracks("地图_点击打卡"), 0u);
    if (!testing_support::Tap(rt(), Path("ClockObj/ClockNode0"))) return;
    EXPECT_TRUE(IsOpen(kSignInId));
    EXPECT_EQ(Tracks("地图_点击打卡"), 1u);
    UIManager::Instance().CloseUI(kSignInId, false);

    CheckIn();
    EXPECT_EQ(States(*map), "DNNNN");
    EXPECT_EQ(TextAt("journeyText"), "7.91%");
    Walk(6511);
    Arrive();
    EXPECT_EQ(States(*map), "DONNN");
    EXPECT_EQ(TextAt("journeyText"), "21.22%");

    // The remaining spots of the city; the last check-in moves the journey to city 3.
    for (int spot = 2; spot <= 5; ++spot) {
        CheckIn();
        if (spot < 5) {
            Walk(static_cast<float>(kCity2[static_cast<std::size_t>(spot)]));
            Arrive();
        }
    }
    EXPECT_EQ(Player().currentCityID, 3);
    EXPECT_EQ(States(*map), "NNNNN");
    EXPECT_EQ(TextAt("originNameText"), Place(3));
    EXPECT_EQ(TextAt("destinationText"), Place(4));
    EXPECT_EQ(TextAt("journeyText"), "0.00%");
    EXPECT_TRUE(ButtonOn(3));
    EXPECT_FALSE(ButtonOn(4));

    // The next opening highlights the new current city's plate; the earlier one keeps its plate.
    UIManager::Instance().CloseUI(map, false);
    ASSERT_EQ(Open(), map);
    EXPECT_EQ(PlateOf(3), "Texture/map/namePlateOn");
    EXPECT_EQ(PlateOf(2), "Texture/map/namePlateOn");
    EXPECT_EQ(States(*map), "NNNNN");
    Walk(4499.5f);
    EXPECT_EQ(TextAt("journeyText"), "2.32%");
}

TEST_F(MapPanelTest, AnEarlierCityStaysDoneUntilA120SwitchesBack) {
    SetJourney(3, 1, 2, static_cast<float>(kCity2Total + Sum(kCity3, 2)));
    Parlor::MapPanel* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(States(*map), "DONNN");
    const ClockNode* firstNode = map->ClockList[0].Get();

    // The city on display: nothing happens, not even a rebuild.
    if (!testing_support::Tap(rt(), Path("ScenicPanel/City3"))) return;
    EXPECT_EQ(Tracks("地图_点击城市"), 1u);
    ASSERT_FALSE(map->ClockList.empty());
    EXPECT_EQ(map->ClockList[0].Get(), firstNode);

    if (!testing_support::Tap(rt(), Path("ScenicPanel/City2"))) return;
    EXPECT_EQ(States(*map), "DDDDD");
    EXPECT_EQ(TextAt("journeyText"), "100.00%");

    // The journey goes on in city 3: a tick, a check-in (113) and a reopening leave city 2 as it is.
    Walk(10);
    CheckIn();
    EXPECT_EQ(Player().GetRecordCount(), 2);
    UIManager::Instance().CloseUI(map, false);
    ASSERT_EQ(Open(), map);
    EXPECT_EQ(States(*map), "DDDDD");
    EXPECT_EQ(TextAt("journeyText"), "100.00%");
    EXPECT_EQ(TextAt("originNameText"), Place(2));

    // The journey engine's arrival message shows the current city again with its counts.
    Walk(static_cast<float>(kCity3[2]) - 10);
    Arrive();
    EXPECT_EQ(States(*map), "DDONN");
    EXPECT_EQ(TextAt("originNameText"), Place(3));
    EXPECT_EQ(TextAt("journeyText"), "27.94%");
}

TEST_F(MapPanelTest, ACityNameNoCityHasIsLoggedAndChangesNothing) {
    SetJourney(2, 1, 2, 3866 + 6511);
    Parlor::MapPanel* map = Open();
    ASSERT_NE(map, nullptr);
    const std::string before = States(*map);
    const ClockNode* firstNode = map->ClockList[0].Get();
    for (int click : {0, 1, 22}) {
        SCOPED_TRACE(click);
        log().Clear();
        ShowCity("火星", click);
        EXPECT_TRUE(log().Contains("火星", engine::LogType::Warning));
        EXPECT_EQ(map->temporaryCrtyName, Place(2));
        EXPECT_EQ(map->ClockList[0].Get(), firstNode);
        EXPECT_EQ(States(*map), before);
        EXPECT_EQ(TextAt("journeyText"), "21.22%");
    }
}

// Saves out of range must not crash the map nor unlock what was not reached.
TEST_F(MapPanelTest, ARecordOutOfRangeIsReadWithinItsSizes) {
    struct Case {
        const char* name;
        int city, checkIns, reached;
        int records; // entries kept in the check-in list (-1: as set)
        const char* states;
        int lastButton;
    };
    const Case cases[] = {
        {"spot far beyond the city", 2, 0, 99, -1, "OOOOO", 2},
        {"negative spot", 2, 0, -4, -1, "NNNNN", 2},
        {"check-ins beyond the city", 2, 99, 99, -1, "DDDDD", 2},
        {"negative check-ins", 2, -3, 1, -1, "ONNNN", 2},
        // The journey's end leaves the city number one past city 4's entry.
        {"after the last check-in", 4, 5, 5, 4, "DDDDD", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetJourney(c.city, c.checkIns, c.reached,
                   static_cast<float>(kCity2Total + kCity3Total + kCity4Total));
        if (c.records >= 0) {
            Player().recordCount.resize(static_cast<std::size_t>(c.records) + 1);
            Player().currentCityID = c.records + 1;
        }
        Parlor::MapPanel* map = Open();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(States(*map), c.states);
        for (int level = 2; level <= 9; ++level) EXPECT_EQ(ButtonOn(level), level <= c.lastButton) << level;
        EXPECT_EQ(PlateOf(c.lastButton + 1), "Texture/map/namePlate");
        if (c.records >= 0) {
            EXPECT_EQ(TextAt("journeyText"), "100.00%");
        }
        Notification(LanternEvent::ClockNodeUpdate).Send();
        Arrive();
        UIManager::Instance().CloseUI(map, true);
        StepFrames(1);
    }
}

TEST_F(MapPanelTest, ACityWithoutDistancesShowsNothingWalked) {
    for (const auto& city : MapConfig().map)
        if (city->level == 2) city->landmarks = "90,91,92";
    SetJourney(2, 0, 1, 500);
    Parlor::MapPanel* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->distanceSum, 0);
    EXPECT_EQ(States(*map), "ONN");
    EXPECT_EQ(TextAt("journeyText"), "0.00%");
    EXPECT_EQ(SliderValue(), 0);
    Walk(5);
    EXPECT_EQ(TextAt("journeyText"), "0.00%");
    EXPECT_EQ(SliderValue(), 0);
}

// The connecting-line view, which the template does not use: one line per pair of reached cities, from
// a city button towards the next, and the prepared images shown up to the current city.
TEST_F(MapPanelTest, ConnectingLinesJoinTheReachedCities) {
    SetJourney(4, 0, 0, 0);
    Parlor::MapPanel* map = Open();
    ASSERT_NE(map, nullptr);
    map->CrtyLine();
    engine::SceneObject* lines = rt().GetScene().Find(Path("tieLinePanel"));
    ASSERT_EQ(lines->ChildCount(), 2u);
    EXPECT_EQ(map->tmpSceniclID, 2);
    for (int a = 0; a < 2; ++a) {
        const engine::Vec3 pa = map->ScenicList[static_cast<std::size_t>(a)]->Owner().Transform().Position();
        const engine::Vec3 pb =
            map->ScenicList[static_cast<std::size_t>(a) + 1]->Owner().Transform().Position();
        const engine::RectTransform& line = lines->Child(static_cast<std::size_t>(a))->Transform();
        EXPECT_NEAR(line.Position().x, pa.x, 1e-4f);
        EXPECT_NEAR(line.Position().y, pa.y, 1e-4f);
        EXPECT_NEAR(line.SizeDelta().x, 8, 1e-4f);
        EXPECT_NEAR(line.SizeDelta().y, std::hypot(pa.x - pb.x, pa.y - pb.y), 1e-4f);
        // The line hangs from its pivot: turned, its downward axis points at the next button.
        const float radians = line.LocalEulerAngles().z * 3.14159265f / 180.0f;
        const float ex = std::sin(radians);
        const float ey = -std::cos(radians);
        EXPECT_NEAR(ex * (pb.y - pa.y) - ey * (pb.x - pa.x), 0, 1e-3f);
        EXPECT_GT(ex * (pb.x - pa.x) + ey * (pb.y - pa.y), 0);
    }
    // Drawn lines are not drawn again.
    map->CrtyLine();
    EXPECT_EQ(lines->ChildCount(), 2u);

    map->InitCrtyLine();
    ASSERT_EQ(map->tieImgaeList.size(), 2u);
    SetJourney(2, 0, 0, 0);
    map->CrtyLine2();
    EXPECT_TRUE(lines->Child(0)->ActiveSelf());
    EXPECT_FALSE(lines->Child(1)->ActiveSelf());
}

} // namespace
