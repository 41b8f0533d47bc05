/*
 * Puts a save file, preferences and other local files in place, starts the data service and checks
 * what became of them. A finished record is used as it is, an unfinished one is wiped together
 * with the other local data, and an unusable one is moved aside and replaced. Everything must be
 * written before Start(), because constructing the service already loads, decides and saves. The
 * clock is set by hand in the fixture, so install times can be compared exactly. The last tests
 * use GetMap on a started service and the static GetSubDays.
 */
#include "game/rules/DataService.h"

#include "engine/io/Preferences.h"
#include "engine/platform/Clock.h"
#include "framework/data/Utility.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/rules/StoreService.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using engine::DateTimeKind;
using Parlor::DataService;
using Parlor::Entity;
using Parlor::PlayerData;

const DateTime kNowUtc(2024, 3, 10, 12, 0, 0, DateTimeKind::Utc);

class DataServiceStartTest : public testing_support::RuntimeFixture {
  protected:
    DataServiceStartTest() { rt().GetClock().SetManual(kNowUtc); }

    // The service is built on the same config_ and store_ that the tests look into, which is what
    // gives the pointer comparisons below their meaning.
    std::unique_ptr<DataService> Start() { return std::make_unique<DataService>(config_, store_); }

    fs::path SaveFile() const { return DataPath() / "PlayerData.dat"; }
    fs::path AsideFile() const { return DataPath() / "PlayerData.dat.corrupt"; }

    static std::string ReadAll(const fs::path& p) {
        // Binary mode keeps the bytes exact for comparison. A file that can't be opened reads as
        // an empty string, so callers check that it exists first.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A finished-tutorial record of a player in city 3, walking the level-2 cat.
    std::shared_ptr<PlayerData> SavedRecord() {
        auto r = std::make_shared<PlayerData>();
        r->leve = 6;
        r->count = 4;
        for (int level : {2, 6, 5}) {
            auto cat = store_.GetEntity(level);
            // The cell number equals the level, so the cats sit on distinct cells 2, 6 and 5. The
            // bad cases rely on this: moving the second cat to cell 2 collides with the first.
            cat->gridId = level;
            r->entityList.push_back(cat);
        }
        // The walking cat has to be the very object in entityList; an equal clone makes the record
        // unusable.
        r->exhibitionCat = r->entityList[0];
        r->property = {{0, 3}, {1, 0}};
        r->currentMap = std::make_shared<Parlor::EntityMap>();
        r->currentMap->level = 3;
        r->currentMap->name = "杭州西湖";
        r->currentCityID = 3;
        // The index is the city id, so the list has currentCityID + 1 entries: five check-ins in
        // city 2 and one in city 3.
        r->recordCount = {0, 0, 5, 1};
        r->clockCount = 2;
        r->step = 900;
        // 3 is the one value that counts as a finished tutorial; the wipe test covers 0, 1, 2 and
        // 4.
        r->firstLogin = 3;
        // Differs from the fixed clock, so a kept install time can be told from a fresh one.
        r->installationTime = DateTime(2024, 1, 2, 3, 4, 5, DateTimeKind::Local);
        return r;
    }

    // Used for both the record in memory and the one read back from disk. The install time is a
    // parameter because a wipe carries over the old one, while the other new records take the
    // current time.
    void ExpectNewRecord(const PlayerData& r, DateTime installTime) {
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep
        // entityList[0] from being read on an empty list.
        ASSERT_EQ(r.entityList.size(), 1u);
        EXPECT_EQ(r.entityList[0]->level, 1);
        EXPECT_EQ(r.entityList[0]->gridId, 0);
        EXPECT_NE(r.entityList[0], store_.storeItemList()[0]); // a copy, not the catalogue record
        EXPECT_EQ(r.exhibitionCat, nullptr);
        EXPECT_EQ(r.count, 20);
        EXPECT_EQ(r.leve, 1);
        EXPECT_EQ(r.spliceCount, 0);
        EXPECT_EQ(r.CAIS, 0);
        EXPECT_EQ(r.firstLogin, 0);
        EXPECT_EQ(r.currentCityID, 2);
        EXPECT_EQ(r.clockCount, 0);
        EXPECT_EQ(r.drawAwardCount, 0);
        EXPECT_EQ(r.music, 0);
        EXPECT_EQ(r.soundEffects, 0);
        EXPECT_EQ(r.step, 0);
        // Indices 0 to 2, the last being the starting city 2.
        EXPECT_EQ(r.recordCount, (std::vector<std::int32_t>{0, 0, 0}));
        EXPECT_EQ(r.property, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 0}}));
        EXPECT_FALSE(r.iDCardNo.has_value());
        EXPECT_EQ(r.installationTime, installTime);
        ASSERT_NE(r.currentMap, nullptr);
        EXPECT_EQ(r.currentMap->level, 2);
        EXPECT_EQ(r.currentMap->name, "广州塔");
        EXPECT_EQ(r.currentMap->landmark.size(), 5u);
    }

    // Must stay above store_: members are initialised in declaration order and store_ is
    // constructed from config_.
    Parlor::GameConfig config_;
    Parlor::StoreService store_{config_};
};

TEST_F(DataServiceStartTest, FirstLaunchMakesAndSavesANewRecord) {
    auto service = Start();
    const auto& r = service->playerData();
    ASSERT_NE(r, nullptr);
    const DateTime now = rt().GetClock().Now();
    ExpectNewRecord(*r, now);
    EXPECT_EQ(r->installationTime.Kind(), DateTimeKind::Local);
    EXPECT_EQ(service->cityID(), 2);
    EXPECT_EQ(service->level(), 1);
    EXPECT_EQ(service->count(), 20);
    EXPECT_FALSE(service->isCompound());
    EXPECT_EQ(service->speed(), 0);

    // Saved at once: the file holds the same record.
    auto saved = Utility::Load<PlayerData>("PlayerData");
    ASSERT_NE(saved, nullptr);
    ExpectNewRecord(*saved, now);
}

TEST_F(DataServiceStartTest, FinishedRecordIsUsedUnchangedWithItsWalkingCat) {
    auto in = SavedRecord();
    in->iDCardNo = "110101199003070011";
    in->CAIS = 1;
    ASSERT_TRUE(Utility::Save(in, "PlayerData"));
    rt().Prefs().SetInt("QMARCHIVE_HAS_REWARD", 1);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the service starts.
    std::ofstream(DataPath() / "tasks.dat") << "x";

    auto service = Start();
    const auto& r = service->playerData();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->leve, 6);
    EXPECT_EQ(r->count, 4);
    ASSERT_EQ(r->entityList.size(), 3u);
    // Identity has to survive saving and loading: the walking cat comes back as the list's own
    // element, not as a second object.
    EXPECT_EQ(r->exhibitionCat, r->entityList[0]);
    EXPECT_EQ(r->currentCityID, 3);
    EXPECT_EQ(r->recordCount, in->recordCount);
    EXPECT_EQ(r->clockCount, 2);
    EXPECT_EQ(r->currentMap->name, "杭州西湖");
    EXPECT_EQ(r->iDCardNo, in->iDCardNo);
    EXPECT_EQ(r->CAIS, 1);
    EXPECT_EQ(r->installationTime, in->installationTime);
    EXPECT_EQ(service->speed(), in->entityList[0]->speed);
    // Without a walking cat the speed is 0, as on first launch, so this shows that the cat really
    // was picked up.
    EXPECT_GT(service->speed(), 1.0f);
    // Nothing was wiped.
    EXPECT_TRUE(rt().Prefs().HasKey("QMARCHIVE_HAS_REWARD"));
    EXPECT_TRUE(fs::exists(DataPath() / "tasks.dat"));
    EXPECT_FALSE(fs::exists(AsideFile()));
}

TEST_F(DataServiceStartTest, UnfinishedTutorialWipesLocalDataAndKeepsTheInstallTime) {
    // Stage 4 shows that the test is for exactly 3, not for 3 or more. Each pass writes its inputs
    // again because the previous start replaced or removed them.
    for (int stage : {0, 1, 2, 4}) {
        SCOPED_TRACE(stage);
        auto in = SavedRecord();
        in->firstLogin = stage;
        ASSERT_TRUE(Utility::Save(in, "PlayerData"));
        std::ofstream(DataPath() / "tasks.dat") << "x";
        rt().Prefs().SetString("QMARCHIVE_HAS_REWARD", "1");
        // Otherwise the deletion message of an earlier stage would satisfy the check below.
        log().Clear();

        auto service = Start();
        ExpectNewRecord(*service->playerData(), in->installationTime);
        EXPECT_FALSE(fs::exists(DataPath() / "tasks.dat"));
        EXPECT_FALSE(rt().Prefs().HasKey("QMARCHIVE_HAS_REWARD"));
        EXPECT_TRUE(log().Contains("删除文件" + (DataPath() / "tasks.dat").string()));
        auto saved = Utility::Load<PlayerData>("PlayerData");
        ASSERT_NE(saved, nullptr);
        ExpectNewRecord(*saved, in->installationTime);
    }
}

struct BadCase {
    // Becomes the suffix of the test name, so it may hold only letters and digits and must be
    // unique.
    const char* name;
    std::function<void(PlayerData&)> spoil;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class DataServiceBadRecord : public DataServiceStartTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(DataServiceBadRecord, IsMovedAsideAndReplacedByANewRecord) {
    auto in = SavedRecord();
    GetParam().spoil(*in);
    ASSERT_TRUE(Utility::Save(in, "PlayerData"));
    // Read before the start, since the service then writes a new record under the same name.
    const std::string bytes = ReadAll(SaveFile());
    rt().Prefs().SetInt("KEEP", 1);

    auto service = Start();
    ExpectNewRecord(*service->playerData(), rt().GetClock().Now());
    ASSERT_TRUE(fs::exists(AsideFile()));
    EXPECT_EQ(ReadAll(AsideFile()), bytes);
    EXPECT_TRUE(log().Contains("PlayerData.dat.corrupt", engine::LogType::Error));
    auto saved = Utility::Load<PlayerData>("PlayerData");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->leve, 1);
    // Not a wipe: other local data stays.
    EXPECT_TRUE(rt().Prefs().HasKey("KEEP"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataServiceBadRecord,
    ::testing::Values(BadCase{"CellPastTheGrid", [](PlayerData& r) { r.entityList[1]->gridId = 14; }},
                      BadCase{"CellTakenTwice", [](PlayerData& r) { r.entityList[1]->gridId = 2; }},
                      BadCase{"Level31", [](PlayerData& r) { r.entityList[2]->level = 31; }},
                      BadCase{"ForeignWalkingCat",
                              [](PlayerData& r) { r.exhibitionCat = r.entityList[0]->Clone(); }},
                      // Even an unfinished tutorial is not wiped when its record is unusable.
                      BadCase{"UnusableAndUnfinished",
                              [](PlayerData& r) {
                                  // On its own this stage would cause a wipe. The doubled cat
                                  // below takes cell 2 twice, and that check has to win, so the
                                  // KEEP preference survives.
                                  r.firstLogin = 1;
                                  r.entityList.push_back(r.entityList[0]);
                              }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(DataServiceStartTest, UndecodableFileGivesANewRecord) {
    std::ofstream(SaveFile(), std::ios::binary) << "not a save file";
    auto service = Start();
    ExpectNewRecord(*service->playerData(), rt().GetClock().Now());
    EXPECT_TRUE(fs::exists(AsideFile()));
}

TEST_F(DataServiceStartTest, GetMapBuildsACityAndExtendsTheCheckInList) {
    auto service = Start();
    auto& r = *service->playerData();
    // Non-zero, so that the reset by GetMap can be seen.
    r.clockCount = 4;

    auto city = service->GetMap(3);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->level, 3);
    EXPECT_EQ(city->name, "杭州西湖");
    std::vector<int> spots;
    for (const auto& s : city->landmark) spots.push_back(s->id);
    EXPECT_EQ(spots, (std::vector<int>{6, 7, 8, 9, 10}));
    // Spots are the configuration's own records.
    EXPECT_EQ(city->landmark[0], config_.GetConfig<Parlor::Map>()->landmark[5]);
    ASSERT_FALSE(city->strategyList.empty());
    int lastId = 0;
    for (const auto& q : city->strategyList) {
        EXPECT_EQ(q->level, 3);
        // Starting from 0 and strictly rising, this also rules out repeated ids.
        EXPECT_GT(q->id, lastId); // configuration order
        lastId = q->id;
    }
    // GetMap is no plain lookup: it appends a zero entry, here index 3 for city 3, and resets
    // clockCount.
    EXPECT_EQ(r.recordCount, (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(r.clockCount, 0);
}

TEST_F(DataServiceStartTest, GetMapPastTheMapGivesNullAndLeavesTheRecord) {
    auto service = Start();
    auto& r = *service->playerData();
    const int rows = static_cast<int>(config_.GetConfig<Parlor::Map>()->map.size());
    r.clockCount = 4;
    // The first id past the table. The null result has to come before any change to the record, so
    // the list keeps three entries and clockCount stays 4.
    EXPECT_EQ(service->GetMap(rows + 1), nullptr);
    EXPECT_EQ(r.recordCount.size(), 3u);
    EXPECT_EQ(r.clockCount, 4);
    // The home city has no spots.
    auto home = service->GetMap(1);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->landmark.empty());
}

TEST(DataServiceSubDays, WholeDaysOfTheAbsoluteSpan) {
    const DateTime t(2024, 3, 10, 12, 0, 0);
    struct Case {
        double hours;
        int days;
    };
    // The sign is dropped and the part day cut off, not rounded: 23.99 hours give 0, -47 hours are
    // 1.96 days and give 1, and 9601 hours give 400.
    for (Case c : {Case{0, 0}, Case{23, 0}, Case{23.99, 0}, Case{24, 1}, Case{25, 1}, Case{30, 1},
                   Case{-48, 2}, Case{-47, 1}, Case{24 * 400 + 1, 400}}) {
        EXPECT_EQ(DataService::GetSubDays(t, t.AddHours(c.hours)), c.days) << c.hours << " hours";
    }
}

} // namespace
