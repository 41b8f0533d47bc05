/*
 * Tests the player's record in three respects: the check-in count of the current city, the
 * consistency check done by Problem, and saving and loading through Utility. FullRecord supplies a
 * valid record with distinctive values. The problem cases each spoil a fresh one, and the save
 * tests write it, read it back and compare. A recurring rule is that the walking cat is the very
 * same object as one of the cats in the grid list.
 */
#include "game/data/PlayerData.h"

#include "framework/data/Utility.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Parlor::Entity;
using Parlor::EntityMap;
using Parlor::PlayerData;

// The id follows the level, while the prices and profitsTime keep their defaults; a test that
// cares about those must set them itself.
std::shared_ptr<Entity> Cat(int level, int gridId, float speed = 1) {
    auto cat = std::make_shared<Entity>();
    cat->id = level;
    cat->level = level;
    // Level 12 would give "3072", the icon that the built-in catalogue has for that level.
    cat->icon = std::to_string(3060 + level);
    cat->describe = "cat " + std::to_string(level);
    cat->speed = speed;
    cat->gridId = gridId;
    return cat;
}

// A record every field of which differs from a default-made one, with cats in cells 0, 3 and 13.
std::shared_ptr<PlayerData> FullRecord() {
    auto r = std::make_shared<PlayerData>();
    r->spliceCount = 17;
    r->leve = 9;
    r->count = 23;
    // Cell 13 and level 30 are the highest values that Problem(14, 30) accepts, so the valid
    // record already covers both upper bounds.
    r->entityList = {Cat(3, 0, 1.45f), Cat(9, 3, 2.5f), Cat(30, 13, 9.75f)};
    // The pointer is shared with the list on purpose: Problem reports a walking cat that is only
    // an equal copy.
    r->exhibitionCat = r->entityList[1];
    r->property = {{0, -40}, {1, 7}, {5, 9}};
    r->CAIS = 1;
    r->currentMap = std::make_shared<EntityMap>();
    r->currentMap->id = 4;
    r->currentMap->name = "海南三亚";
    r->currentMap->level = 4;
    auto spot = std::make_shared<Parlor::Landmark>();
    spot->id = 11;
    spot->icon = "tianya";
    spot->describe = "天涯海角";
    spot->placeName = "天涯海角";
    spot->distance = "4210";
    r->currentMap->landmark = {spot};
    auto quiz = std::make_shared<Parlor::StrategyItem>();
    quiz->id = 11;
    quiz->level = 4;
    quiz->problems = "?";
    quiz->correct = "a";
    quiz->mistake = "b";
    quiz->isComplete = true;
    r->currentMap->strategyList = {quiz};
    r->currentCityID = 4;
    r->music = 1;
    r->soundEffects = 1;
    r->clockCount = 3;
    r->recordCount = {0, 0, 5, 5, 2};
    r->step = 12345.5f;
    r->drawAwardCount = 6;
    r->firstLogin = 3;
    r->installationTime = engine::DateTime(2023, 5, 6, 7, 8, 9, engine::DateTimeKind::Local);
    return r;
}

TEST(PlayerDataRecordCount, ClampsTheCityToTheLastEntryAndKeepsIt) {
    PlayerData r;
    r.recordCount = {0, 0, 0, 0, 7};
    // Five entries allow cities 0 to 4, so city 5 is read as 4. The getter also writes the
    // corrected city back to the record.
    r.currentCityID = 5;
    EXPECT_EQ(r.GetRecordCount(), 7);
    EXPECT_EQ(r.currentCityID, 4);

    r.currentCityID = 9;
    // The setter clamps in the same way: city 9 becomes 4 and the value replaces the last entry,
    // without growing the list.
    r.SetRecordCount(3);
    EXPECT_EQ(r.currentCityID, 4);
    EXPECT_EQ(r.recordCount, (std::vector<std::int32_t>{0, 0, 0, 0, 3}));
}

TEST(PlayerDataRecordCount, ReadsAndWritesTheCurrentCityEntry) {
    PlayerData r;
    r.recordCount = {0, 0, 4, 1};
    // The city id is used directly as a position counted from 0, so city 2 is the third entry.
    r.currentCityID = 2;
    EXPECT_EQ(r.GetRecordCount(), 4);
    r.SetRecordCount(5);
    EXPECT_EQ(r.recordCount, (std::vector<std::int32_t>{0, 0, 5, 1}));
    EXPECT_EQ(r.currentCityID, 2);
}

TEST(PlayerDataRecordCount, EmptyListReadsZeroAndStoresNothing) {
    PlayerData r;
    // With no entries there is no last one to fall back on: reading gives 0 and writing is
    // dropped.
    r.currentCityID = 2;
    EXPECT_EQ(r.GetRecordCount(), 0);
    r.SetRecordCount(4);
    EXPECT_TRUE(r.recordCount.empty());
}

struct ProblemCase {
    // This becomes part of the test's name, so it has to be unique among the cases and made of
    // letters and digits.
    const char* name;
    std::function<void(PlayerData&)> spoil;
};

class PlayerDataProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST(PlayerDataProblemTest, AConsistentRecordHasNone) {
    // The arguments are the number of grid cells and the highest level in the catalogue. An empty
    // string means that the record is consistent.
    EXPECT_EQ(FullRecord()->Problem(14, 30), "");
    // The copy shares its cats and city with the original, which does no harm here because only
    // the copy's own pointer is reset.
    PlayerData noWalker = *FullRecord();
    noWalker.exhibitionCat = nullptr;
    EXPECT_EQ(noWalker.Problem(14, 30), "");
}

TEST_P(PlayerDataProblem, IsReported) {
    // A new record is built for each case, because many of the changes reach into the shared cats
    // and the city.
    auto r = FullRecord();
    GetParam().spoil(*r);
    // Any text will do; the wording of the report is not fixed by this test.
    EXPECT_NE(r->Problem(14, 30), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDataProblem,
    ::testing::Values(
        ProblemCase{"CellPastTheGrid", [](PlayerData& r) { r.entityList[0]->gridId = 14; }},
        ProblemCase{"NegativeCell", [](PlayerData& r) { r.entityList[0]->gridId = -1; }},
        ProblemCase{"CellTakenTwice", [](PlayerData& r) { r.entityList[2]->gridId = 0; }},
        ProblemCase{"LevelAboveCatalogue", [](PlayerData& r) { r.entityList[1]->level = 31; }},
        ProblemCase{"LevelZero", [](PlayerData& r) { r.entityList[0]->level = 0; }},
        ProblemCase{"HighestLevelAboveCatalogue", [](PlayerData& r) { r.leve = 31; }},
        ProblemCase{"HighestLevelZero", [](PlayerData& r) { r.leve = 0; }},
        ProblemCase{"ForeignWalkingCat", [](PlayerData& r) { r.exhibitionCat = r.entityList[1]->Clone(); }},
        ProblemCase{"FifteenCats",
                    [](PlayerData& r) {
                        r.entityList.clear();
                        for (int i = 0; i < 15; ++i) r.entityList.push_back(Cat(1, i));
                        // The former walking cat has left the list, so it is cleared to keep it
                        // from being a fault of its own.
                        r.exhibitionCat = nullptr;
                    }},
        ProblemCase{"NullCat", [](PlayerData& r) { r.entityList.push_back(nullptr); }},
        ProblemCase{"SameRecordTwice", [](PlayerData& r) { r.entityList.push_back(r.entityList[0]); }},
        ProblemCase{"NoCheckInList", [](PlayerData& r) { r.recordCount.clear(); }},
        ProblemCase{"NegativeCity", [](PlayerData& r) { r.currentCityID = -1; }},
        ProblemCase{"NoCity", [](PlayerData& r) { r.currentMap = nullptr; }},
        ProblemCase{"NullSpot", [](PlayerData& r) { r.currentMap->landmark.push_back(nullptr); }},
        ProblemCase{"NullQuizItem", [](PlayerData& r) { r.currentMap->strategyList.push_back(nullptr); }}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

TEST(PlayerDataProblemTest, FourteenCatsFillTheGrid) {
    PlayerData r = *FullRecord();
    r.entityList.clear();
    for (int i = 0; i < 14; ++i) r.entityList.push_back(Cat(1 + i, i));
    // The walking cat has to come from the new list, since the one set by FullRecord was just
    // removed.
    r.exhibitionCat = r.entityList[13];
    EXPECT_EQ(r.Problem(14, 30), "");
}

class PlayerDataSaveTest : public testing_support::RuntimeFixture {};

void ExpectSameCat(const Entity& a, const Entity& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.icon, b.icon);
    EXPECT_EQ(a.describe, b.describe);
    // Floats are compared exactly, here and below, so saving must keep enough digits to restore
    // 1.45f bit for bit.
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.gridId, b.gridId);
    EXPECT_EQ(a.buyingPrice, b.buyingPrice);
    EXPECT_EQ(a.exitPrice, b.exitPrice);
    EXPECT_EQ(a.profitsTime, b.profitsTime);
}

TEST_F(PlayerDataSaveTest, RoundTripKeepsEveryFieldAndTheWalkingCatsIdentity) {
    auto in = FullRecord();
    // Cat() leaves these three at their defaults, so without values of their own a field lost in
    // saving would go unnoticed.
    in->entityList[2]->buyingPrice = 8;
    in->entityList[2]->exitPrice = 9;
    in->entityList[2]->profitsTime = 2.5f;
    ASSERT_TRUE(Utility::Save(in, "PlayerData"));
    auto out = Utility::Load<PlayerData>("PlayerData");
    ASSERT_NE(out, nullptr);

    EXPECT_EQ(out->spliceCount, 17);
    EXPECT_EQ(out->leve, 9);
    EXPECT_EQ(out->count, 23);
    ASSERT_EQ(out->entityList.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) ExpectSameCat(*out->entityList[i], *in->entityList[i]);
    // This compares addresses. Loading must restore one shared cat, because two equal cats would
    // drift apart at the first move.
    ASSERT_EQ(out->exhibitionCat, out->entityList[1]);
    out->exhibitionCat->gridId = 6; // moving the walking cat moves its grid cat
    EXPECT_EQ(out->entityList[1]->gridId, 6);
    EXPECT_EQ(out->property, in->property);
    EXPECT_EQ(out->CAIS, 1);
    ASSERT_NE(out->currentMap, nullptr);
    EXPECT_EQ(out->currentMap->id, 4);
    EXPECT_EQ(out->currentMap->name, "海南三亚");
    EXPECT_EQ(out->currentMap->level, 4);
    ASSERT_EQ(out->currentMap->landmark.size(), 1u);
    EXPECT_EQ(out->currentMap->landmark[0]->id, 11);
    EXPECT_EQ(out->currentMap->landmark[0]->icon, "tianya");
    EXPECT_EQ(out->currentMap->landmark[0]->describe, "天涯海角");
    EXPECT_EQ(out->currentMap->landmark[0]->placeName, "天涯海角");
    EXPECT_EQ(out->currentMap->landmark[0]->distance, "4210");
    ASSERT_EQ(out->currentMap->strategyList.size(), 1u);
    const auto& quiz = *out->currentMap->strategyList[0];
    EXPECT_EQ(quiz.id, 11);
    EXPECT_EQ(quiz.level, 4);
    EXPECT_EQ(quiz.problems, "?");
    EXPECT_EQ(quiz.correct, "a");
    EXPECT_EQ(quiz.mistake, "b");
    EXPECT_TRUE(quiz.isComplete);
    // FullRecord sets no card, and that must come back as no value, not as an empty string.
    EXPECT_FALSE(out->iDCardNo.has_value());
    EXPECT_EQ(out->currentCityID, 4);
    EXPECT_EQ(out->music, 1);
    EXPECT_EQ(out->soundEffects, 1);
    EXPECT_EQ(out->clockCount, 3);
    EXPECT_EQ(out->recordCount, in->recordCount);
    EXPECT_EQ(out->step, 12345.5f);
    EXPECT_EQ(out->drawAwardCount, 6);
    EXPECT_EQ(out->firstLogin, 3);
    EXPECT_EQ(out->installationTime, in->installationTime);
    // The kind is checked on its own, so a local time must come back marked as local.
    EXPECT_EQ(out->installationTime.Kind(), engine::DateTimeKind::Local);
}

TEST_F(PlayerDataSaveTest, IdentityCardTextAndNullRecordsRoundTrip) {
    // Together with the absent card in the test above, this covers a card that is empty and one
    // that is filled. Both rounds save under the same name, so the second load must see the second
    // record.
    for (const std::optional<std::string>& card :
         {std::optional<std::string>(""), std::optional<std::string>("110101199003070011")}) {
        auto in = FullRecord();
        in->iDCardNo = card;
        in->exhibitionCat = nullptr;
        // Problem would report a record without a city, yet saving and loading still carry it, and
        // the null pointers come back as null, not as default objects.
        in->currentMap = nullptr;
        ASSERT_TRUE(Utility::Save(in, "PlayerData"));
        auto out = Utility::Load<PlayerData>("PlayerData");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->iDCardNo, card);
        EXPECT_EQ(out->exhibitionCat, nullptr);
        EXPECT_EQ(out->currentMap, nullptr);
    }
}

} // namespace
