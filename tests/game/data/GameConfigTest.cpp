/*
 * Checks how the game configuration is unpacked, parsed and handed out by type. The fixture tests
 * share one GameConfig made from the built-in text and only read it, so they pin down its row
 * counts, values and links between rows. The plain tests load the JSON source from disk, change a
 * copy, pack it and construct their own GameConfig, which lets them try renamed keys, broken
 * sections and replaced data. Failures are expected as std::runtime_error with a message that
 * names the faulty place.
 */
#include "game/data/GameConfig.h"

#include "framework/data/FWCatogery.h"
#include "game/data/Map.h"
#include "game/data/Store.h"
#include "game/data/Strategy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Fernwood::Engine::FWCatogery;
using nlohmann::json;
using Parlor::GameConfig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The readable source of the built-in configuration, for variants of it.
json SourceJson() {
    // LC_SOURCE_DIR has to be defined by the build. If the file cannot be opened the text stays
    // empty and json::parse throws, so the test stops here and not at a misleading check later.
    std::ifstream in(std::string(LC_SOURCE_DIR) + "/resources/config/game_config.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// The GameConfig constructor takes the packed form, while Init and Register are given plain JSON
// text in these tests.
std::string Pack(const json& doc) { return FWCatogery::Compress(doc.dump()); }

class BuiltinConfigTest : public ::testing::Test {
  protected:
    // Parsing happens once for the whole suite. Tests therefore share the object, and cfg()
    // returns it as const to keep one test from changing what the next one sees.
    static void SetUpTestSuite() { config_ = new GameConfig(); }
    static void TearDownTestSuite() {
        delete config_;
        config_ = nullptr;
    }
    static const GameConfig& cfg() { return *config_; }

  private:
    static inline GameConfig* config_ = nullptr;
};

} // namespace

TEST_F(BuiltinConfigTest, EverySectionHasItsRowsAndTheLimits) {
    auto store = cfg().GetConfig<Parlor::Store>();
    auto strategy = cfg().GetConfig<Parlor::Strategy>();
    auto map = cfg().GetConfig<Parlor::Map>();
    // The pointers are dereferenced below, so a missing section must end the test here.
    ASSERT_TRUE(store && strategy && map);
    EXPECT_EQ(store->storeConfigs.size(), 30u);
    EXPECT_EQ(map->map.size(), 9u);
    EXPECT_EQ(map->landmark.size(), 38u);
    EXPECT_EQ(strategy->strategy.size(), 29u);
    EXPECT_EQ(cfg().taskInfoList().size(), 8u);
    EXPECT_EQ(cfg().BuyConfigList().size(), 46u);

    const Parlor::Config& limits = cfg().config();
    EXPECT_EQ(limits.MaxLevel, 30);
    EXPECT_EQ(limits.maxCount, 14);
    EXPECT_EQ(limits.MaxFrequency, 20);
    EXPECT_FLOAT_EQ(limits.BuyInterval, 30.0f);
    EXPECT_EQ(limits.amount, 20);

    EXPECT_EQ(cfg().MixtureViewHeight, 500);
    EXPECT_EQ(cfg().certification(), 0);
    EXPECT_EQ(cfg().wxlogin(), 0);
    EXPECT_EQ(cfg().configJs(), std::string(GameConfig::BuiltinText()));
}

TEST_F(BuiltinConfigTest, NumbersOfTheTextAreKeptAsDecimalTextInTextFields) {
    auto store = cfg().GetConfig<Parlor::Store>();
    auto strategy = cfg().GetConfig<Parlor::Strategy>();
    auto map = cfg().GetConfig<Parlor::Map>();
    ASSERT_TRUE(store && strategy && map);

    // List positions start at 0 and levels at 1, so the cat of level 12 is at position 11.
    const Parlor::Entity& cat12 = *store->storeConfigs.at(11);
    EXPECT_EQ(cat12.level, 12);
    EXPECT_EQ(cat12.icon, "3072");
    EXPECT_EQ(cat12.describe, "伯曼");
    EXPECT_FLOAT_EQ(cat12.speed, 3.21f);
    EXPECT_FLOAT_EQ(cat12.profitsTime, 5.0f);

    const Parlor::Landmark& spot1 = *map->landmark.at(0);
    EXPECT_EQ(spot1.id, 1);
    EXPECT_EQ(spot1.distance, "3866");
    EXPECT_EQ(spot1.icon, "zhizhuxia");
    EXPECT_EQ(spot1.placeName, "蜘蛛侠栈道");

    EXPECT_EQ(strategy->strategy.at(3)->correct, "112");
    EXPECT_EQ(strategy->strategy.at(3)->mistake, "180");
    EXPECT_EQ(map->map.at(0)->landmarks, "0");
    EXPECT_EQ(map->map.at(0)->place, "家");
    // The spots of a city stay one comma-separated string here, whereas the lists of the buy rows
    // are split into integers.
    EXPECT_EQ(map->map.at(2)->landmarks, "6,7,8,9,10");
}

TEST_F(BuiltinConfigTest, BuyRowsAreParsedIntoLevelsAndWeights) {
    const auto& rows = cfg().BuyConfigList();
    ASSERT_EQ(rows.size(), 46u);
    EXPECT_EQ(rows[0]->int_level, 1);
    EXPECT_THAT(rows[0]->int_buylevel, ElementsAre(1));
    EXPECT_THAT(rows[0]->int_weight, ElementsAre(100));
    // The row for level 7 pairs the two lists by position: level 3 has weight 20, level 4 has 60
    // and level 5 has 20.
    EXPECT_EQ(rows[6]->int_level, 7);
    EXPECT_THAT(rows[6]->int_buylevel, ElementsAre(3, 4, 5));
    EXPECT_THAT(rows[6]->int_weight, ElementsAre(20, 60, 20));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows must be in level order without gaps, so that the row at position i belongs to level
        // i + 1.
        EXPECT_EQ(rows[i]->int_level, static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i]->int_buylevel.size(), rows[i]->int_weight.size()) << "row " << i + 1;
    }
}

TEST_F(BuiltinConfigTest, SectionsAreTheSameObjectOnEveryCallAndUnregisteredTypesGiveNull) {
    // Raw addresses are compared, so an equal copy would fail: whoever asks for a section shares
    // one object with the other callers.
    EXPECT_EQ(cfg().GetConfig<Parlor::Store>().get(), cfg().GetConfig<Parlor::Store>().get());
    EXPECT_EQ(cfg().GetConfig<Parlor::Strategy>().get(), cfg().GetConfig<Parlor::Strategy>().get());
    EXPECT_EQ(cfg().GetConfig<Parlor::Map>().get(), cfg().GetConfig<Parlor::Map>().get());
    // The limits and the tasks are reached through config() and taskInfoList(). Asking for them by
    // type gives null, not an exception.
    EXPECT_EQ(cfg().GetConfig<Parlor::Config>(), nullptr);
    EXPECT_EQ(cfg().GetConfig<Parlor::TaskInfo>(), nullptr);
}

TEST_F(BuiltinConfigTest, TheQuizOfCityThreeIsItemsSixToTenInOrder) {
    std::vector<int> ids;
    for (const auto& item : cfg().GetConfig<Parlor::Strategy>()->strategy) {
        // The ids are gathered in list order, so the check below fixes the order of the questions
        // as well as their set.
        if (item->level == 3) ids.push_back(item->id);
        EXPECT_FALSE(item->isComplete);
    }
    EXPECT_THAT(ids, ElementsAre(6, 7, 8, 9, 10));
}

TEST_F(BuiltinConfigTest, TheFirstFifteenSpotsHaveADescriptionTheOthersRepeatTheName) {
    for (const auto& spot : cfg().GetConfig<Parlor::Map>()->landmark) {
        // An empty name would make the length check below almost meaningless, since three times
        // zero is zero.
        ASSERT_FALSE(spot->placeName.empty()) << spot->id;
        if (spot->id <= 15) {
            EXPECT_NE(spot->describe, spot->placeName) << spot->id;
            // Both sizes count bytes, not characters. The name 蜘蛛侠栈道 has 5 characters of 3 bytes
            // in UTF-8, so its description must be longer than 45 bytes.
            EXPECT_GT(spot->describe.size(), 3 * spot->placeName.size()) << spot->id;
        } else {
            EXPECT_EQ(spot->describe, spot->placeName) << spot->id;
        }
    }
}

TEST_F(BuiltinConfigTest, TaskTextsCarryTheirKindsAndTargets) {
    const auto& tasks = cfg().taskInfoList();
    ASSERT_EQ(tasks.size(), 8u);
    EXPECT_EQ(tasks[0]->id, 1);
    EXPECT_EQ(tasks[0]->describe, "购买30次猫");
    // The target repeats the number in the task's text: 购买30次猫 goes with 30.
    EXPECT_EQ(tasks[0]->taget, 30);
    EXPECT_EQ(tasks[7]->id, 8);
    EXPECT_EQ(tasks[7]->taget, 7);
}

// The top level and the task, buy and limits rows ignore case; the Store, Strategy and map sections match
// names exactly.
TEST(GameConfigTest, TheTwoReadersDifferOnlyInHowTheyMatchNames) {
    json doc = SourceJson();
    // The section is copied out before the erase, then put back under a key that differs only in
    // case.
    json strategy = doc["Strategy"];
    doc.erase("Strategy");
    doc["STRATEGY"] = strategy;
    json& cat = doc["Store"]["storeConfigs"][0];
    // This section matches names exactly, so "Icon" is not taken for "icon". The field keeps its
    // empty default and no error is raised.
    cat["Icon"] = cat["icon"];
    cat.erase("icon");
    json& task = doc["task"]["task"][0];
    task["DESCRIBE"] = task["describe"];
    task.erase("describe");
    json& limits = doc["GameConfig"]["GameConfig"][0];
    // The value differs from the built-in 30, so reading 31 proves that it came from the renamed
    // key.
    limits["maxlevel"] = 31;
    limits.erase("MaxLevel");

    GameConfig cfg(Pack(doc));
    EXPECT_EQ(cfg.GetConfig<Parlor::Strategy>()->strategy.size(), 29u);
    EXPECT_EQ(cfg.GetConfig<Parlor::Store>()->storeConfigs[0]->icon, "");
    EXPECT_EQ(cfg.taskInfoList()[0]->describe, "购买30次猫");
    EXPECT_EQ(cfg.config().MaxLevel, 31);
}

TEST(GameConfigTest, AMalformedTextOrSectionIsAnErrorNamingIt) {
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        const char* message;
    };
    // Messages go from the outside in: section, list with a position counted from 0, then field. A
    // null section is reported in the same words as an absent one.
    const std::vector<Case> cases = {
        {"section missing", [](json& d) { d.erase("map"); }, "section \"map\": missing"},
        {"section null", [](json& d) { d["Store"] = nullptr; }, "section \"Store\": missing"},
        {"section not an object", [](json& d) { d["task"] = json::array(); },
         "section \"task\": expected an object"},
        {"list missing", [](json& d) { d["Strategy"].erase("strategy"); },
         "section \"Strategy\": the list \"strategy\" is missing or empty"},
        {"list empty", [](json& d) { d["GameConfig"]["GameConfig"] = json::array(); },
         "section \"GameConfig\": the list \"GameConfig\" is missing or empty"},
        {"wrong value", [](json& d) { d["map"]["landmark"][3]["distance"] = json::array({1}); },
         "section \"map\": landmark[3].distance: expected text, got a list"},
        {"wrong row", [](json& d) { d["task"]["task"][2] = 5; },
         "section \"task\": task[2]: expected an object"},
        {"bad buy piece", [](json& d) { d["buyCatConfig"]["buyCatConfig"][4]["buylevel"] = "3,x"; },
         "section \"buyCatConfig\": buyCatConfig[4]: buylevel: \"x\" is not a decimal integer"},
        {"buy lists differ", [](json& d) { d["buyCatConfig"]["buyCatConfig"][5]["weight"] = "30"; },
         "section \"buyCatConfig\": buyCatConfig[5]: buylevel has 2 entries but weight has 1"},
        {"buy level missing", [](json& d) { d["buyCatConfig"]["buyCatConfig"][0].erase("level"); },
         "section \"buyCatConfig\": buyCatConfig[0]: level"},
    };
    const json source = SourceJson();
    for (const Case& c : cases) {
        // Each case starts from an unchanged copy; otherwise the first fault would hide the later
        // ones.
        json doc = source;
        c.change(doc);
        // ThrowsMessage needs something to call, so the construction is wrapped in a lambda.
        EXPECT_THAT([&] { GameConfig cfg(Pack(doc)); },
                    ::testing::ThrowsMessage<std::runtime_error>(HasSubstr(c.message)))
            << c.name;
    }

    // The last three inputs fail at successive stages: unpacking, then JSON parsing, then the
    // shape of the top level. Each later text gets past the stages before it.
    EXPECT_THAT([] { GameConfig cfg("not base64 @@"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("cannot be unpacked")));
    EXPECT_THAT([] { GameConfig cfg(FWCatogery::Compress("{\"Store\": [")); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("not valid JSON")));
    EXPECT_THAT([] { GameConfig cfg(FWCatogery::Compress("[1, 2]")); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("expected an object at the top")));
}

TEST(GameConfigTest, AFailedInitLeavesThePreviousConfigurationInPlace) {
    json doc = SourceJson();
    GameConfig cfg(Pack(doc));
    auto map = cfg.GetConfig<Parlor::Map>();
    // The first row has one buy level, so two weights make the lists differ in length and the row
    // is rejected.
    doc["buyCatConfig"]["buyCatConfig"][0]["weight"] = "1,2";
    EXPECT_THROW(cfg.Init(doc.dump()), std::runtime_error);
    // The map section of the rejected text is valid. Getting the old pointer back shows that Init
    // does not swap in sections one by one before the whole text has been accepted.
    EXPECT_EQ(cfg.GetConfig<Parlor::Map>(), map);
    EXPECT_EQ(cfg.BuyConfigList().size(), 46u);
    EXPECT_EQ(cfg.config().maxCount, 14);
}

TEST(GameConfigTest, RegisterReplacesTheSectionOfItsType) {
    GameConfig cfg(Pack(SourceJson()));
    auto before = cfg.GetConfig<Parlor::Store>();
    cfg.Register<Parlor::Store>(R"({"total": 2, "storeConfigs": [{"id": 9, "level": 9, "icon": 1}]})");
    auto after = cfg.GetConfig<Parlor::Store>();
    // The old section is still held by `before`, so the new object cannot happen to have the same
    // address.
    ASSERT_NE(after, before);
    EXPECT_EQ(after->total, 2);
    ASSERT_EQ(after->storeConfigs.size(), 1u);
    // The icon is written as the number 1 in the text and arrives as the string "1".
    EXPECT_EQ(after->storeConfigs[0]->icon, "1");
}
