// The returning-player tool: the record it writes is the one the game's data service loads at start.
#include "playerrecord/RecordWriter.h"

#include "engine/io/Preferences.h"
#include "framework/data/Utility.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using playerrecord::RecordWriter;
using ::testing::HasSubstr;

// Runs the writer and the game's start on the same data folder, so a test checks a record by what
// the start makes of it, not by its stored form.
class RecordWriterTest : public testing_support::RuntimeFixture {
  protected:
    // The game's own start on the data folder.
    std::unique_ptr<Parlor::DataService> Start() {
        // Builds a new service on each call, so a test can start again after a write and see the
        // folder's current content. The service takes config_ and store_, which the fixture holds
        // for the whole test.
        return std::make_unique<Parlor::DataService>(config_, store_);
    }

    bool Write(const json& description) {
        // Emptied first, so a message left by an earlier case can't satisfy a later check on
        // error_.
        error_.clear();
        return RecordWriter::Write(description, error_);
    }

    static std::string ReadAll(const fs::path& p) {
        // Binary mode keeps the bytes unconverted for an exact comparison. A file that can't be
        // opened reads as an empty string.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path SaveFile() const { return DataPath() / "PlayerData.dat"; }

    Parlor::GameConfig config_;
    // Must stay below config_: members are built in declaration order, and this one takes config_
    // in its initializer.
    Parlor::StoreService store_{config_};
    std::string error_;
};

TEST_F(RecordWriterTest, TheGameStartsAsTheDescribedPlayer) {
    ASSERT_TRUE(Write(json::parse(R"({
        "currentCityID": 3, "recordCount": {"2": 5, "3": 1}, "clockCount": 2, "step": 8500.5,
        "cats": [{"level": 2, "cell": 0}, {"level": 6, "cell": 5}, {"level": 6, "cell": 13}],
        "exhibitionCat": 5, "count": 7, "CAIS": 1, "answered": 2, "drawAwardCount": 4
    })")))
        << error_;
    auto service = Start();
    // A reference into the service's data, so `service` has to stay in scope for the checks below.
    const Parlor::PlayerData& r = *service->playerData();
    EXPECT_EQ(r.firstLogin, 3); // a finished tutorial: the start keeps the record
    EXPECT_EQ(r.currentCityID, 3);
    ASSERT_NE(r.currentMap, nullptr);
    EXPECT_EQ(r.currentMap->level, 3);
    EXPECT_EQ(r.currentMap->name, "杭州西湖");
    EXPECT_EQ(r.currentMap->landmark.size(), 5u);
    // The description's city numbers become indexes: "2": 5 and "3": 1 give {0, 0, 5, 1}, with
    // zeros for the numbers left out and a last index equal to the current city.
    EXPECT_EQ(r.recordCount, (std::vector<std::int32_t>{0, 0, 5, 1}));
    EXPECT_EQ(r.clockCount, 2);
    EXPECT_FLOAT_EQ(r.step, 8500.5f);
    ASSERT_EQ(r.entityList.size(), 3u);
    std::vector<std::pair<int, int>> cats;
    for (const auto& c : r.entityList) cats.emplace_back(c->level, c->gridId);
    EXPECT_EQ(cats, (std::vector<std::pair<int, int>>{{2, 0}, {6, 5}, {6, 13}}));
    EXPECT_EQ(r.entityList[1]->icon, store_.GetEntity(6)->icon); // the catalogue's cat
    // Compares pointers, so the walking cat must be the very object in the list. The cat in cell
    // 13 also has level 6, so a match by level alone could pick the wrong one.
    EXPECT_EQ(r.exhibitionCat, r.entityList[1]);                 // the walking cat is the one in cell 5
    EXPECT_FLOAT_EQ(service->speed(), store_.GetEntity(6)->speed);
    // The description has no such member; 6 is the highest level among its cats.
    EXPECT_EQ(r.leve, 6);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(r.CAIS, 1);
    EXPECT_EQ(r.drawAwardCount, 4);
    std::vector<bool> answered;
    for (const auto& q : r.currentMap->strategyList) answered.push_back(q->isComplete);
    // Stops the test before the indexing below could run past a shorter list. "answered": 2 should
    // mark the first two questions and leave the third open.
    ASSERT_GE(answered.size(), 3u);
    EXPECT_TRUE(answered[0] && answered[1]);
    EXPECT_FALSE(answered[2]);
    EXPECT_FALSE(fs::exists(DataPath() / "PlayerData.dat.corrupt"));
}

TEST_F(RecordWriterTest, LeftOutMembersKeepANewPlayersValues) {
    ASSERT_TRUE(Write(json::object())) << error_;
    auto service = Start();
    const Parlor::PlayerData& r = *service->playerData();
    EXPECT_EQ(r.firstLogin, 3);
    EXPECT_EQ(r.currentCityID, 2);
    // One entry per index up to the current city, so city 2 gives three zeros, where city 3 gave
    // four entries in the test above.
    EXPECT_EQ(r.recordCount, (std::vector<std::int32_t>{0, 0, 0}));
    ASSERT_EQ(r.entityList.size(), 1u);
    EXPECT_EQ(r.entityList[0]->level, 1);
    EXPECT_EQ(r.entityList[0]->gridId, 0);
    EXPECT_EQ(r.exhibitionCat, nullptr);
    EXPECT_EQ(r.count, 20);
    EXPECT_EQ(r.leve, 1);
}

// An earlier record is replaced, also one left in the tutorial, without the wipe the game's start would
// make of such a record: the preferences stay.
TEST_F(RecordWriterTest, ReplacesAnEarlierRecordAndKeepsThePreferences) {
    {
        // The inner scope destroys this service before the write, so no earlier service is still
        // alive when the record is replaced.
        auto first = Start(); // a new player's record, tutorial not done
        ASSERT_EQ(first->playerData()->firstLogin, 0);
    }
    // Differs from the fallback 0 passed to GetInt below, so a wiped preference would show up as
    // 0.
    rt().Prefs().SetInt("kept", 5);
    ASSERT_TRUE(Write(json{{"count", 3}})) << error_;
    EXPECT_EQ(rt().Prefs().GetInt("kept", 0), 5);
    EXPECT_EQ(Start()->playerData()->count, 3);
    // Looks through the whole data folder for names containing "playerrecord", so a working file
    // the writer failed to remove fails the test.
    for (const auto& e : fs::directory_iterator(DataPath()))
        EXPECT_THAT(e.path().filename().string(), ::testing::Not(HasSubstr("playerrecord"))) << "left behind";
}

TEST_F(RecordWriterTest, ADescriptionTheGameCannotUseLeavesTheFolderAsItWas) {
    // Gives the refusals a record to preserve. Its count of 9 differs from a new player's 20, so
    // the last check can tell this record from a fresh one.
    ASSERT_TRUE(Write(json{{"count", 9}})) << error_;
    const std::string before = ReadAll(SaveFile());
    // Each description parses as JSON, so the refusal has to come from the writer. The error is
    // only a part of the expected message. Cases that name no city are judged against the default
    // city 2, such as clockCount 6 against its 5 spots.
    const struct {
        const char* description;
        const char* error;
    } cases[] = {
        {"[]", "must be a JSON object"},
        {R"({"coins": 3})", "coins: not a member"},
        {R"({"count": -1})", "count: expected a whole number"},
        {R"({"count": "3"})", "count: expected a whole number"},
        {R"({"step": "far"})", "step: expected a number"},
        {R"({"currentCityID": 42})", "currentCityID: no city 42"},
        {R"({"currentCityID": 2000000000})", "currentCityID: no city 2000000000"},
        {R"({"currentCityID": 3, "recordCount": {"4": 1}})", "recordCount.4: after the current city 3"},
        {R"({"recordCount": {"x": 1}})", "recordCount.x: a city number must be a whole number"},
        {R"({"clockCount": 6})", "clockCount: city 2 has 5 spots"},
        {R"({"cats": [{"level": 99, "cell": 0}]})", "cats[0].level: no cat of level 99"},
        {R"({"cats": [{"level": 1}]})", "cats[0]: expected {\"level\", \"cell\"}"},
        {R"({"cats": [{"level": 1, "cell": 0}, {"level": 2, "cell": 0}]})", "cell 0 taken twice"},
        {R"({"cats": [{"level": 1, "cell": 14}]})", "the game would not load this record: cell 14"},
        {R"({"cats": [{"level": 1, "cell": 0}], "exhibitionCat": 1})", "exhibitionCat: no cat in cell 1"},
        {R"({"answered": 99})", "answered: city 2 has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_FALSE(Write(json::parse(c.description)));
        EXPECT_THAT(error_, HasSubstr(c.error));
        // Compared after each case, so a refusal that still touched the file is reported with its
        // own description.
        EXPECT_EQ(ReadAll(SaveFile()), before);
    }
    // The start comes after the loop, so the byte comparisons cover only what the writer did.
    EXPECT_EQ(Start()->playerData()->count, 9);
}

} // namespace
