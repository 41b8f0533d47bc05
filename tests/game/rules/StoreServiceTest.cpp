/*
 * Checks which offer the store service puts on sale, what its purchase calls return and when it
 * announces a change. The random source is replaced by one that replays scripted integers, so a
 * test picks the offer by choosing the draw. A listener on the image-mask event counts
 * announcements, and some tests reset that counter after setting up an offer, so that it covers
 * just the call they examine. Pointers are compared to tell a catalogue record from a copy of it.
 */
#include "game/rules/StoreService.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/data/GameConfig.h"
#include "game/data/Store.h"
#include "game/rules/DataService.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using Parlor::Entity;
using Parlor::StoreService;

// Integer draws come from a script; every integer range asked for is recorded.
class ScriptedRandom : public engine::RandomSource {
  public:
    // Draws still to be handed out, front first. Tests assign the whole queue before the call that
    // consumes it.
    std::deque<int> ints;
    std::vector<std::pair<int, int>> asked;

    int Range(int min, int maxExclusive) override {
        asked.emplace_back(min, maxExclusive);
        // An empty queue fails the test but still yields the lower bound, so the service carries
        // on with a value inside the range it asked for.
        if (ints.empty()) ADD_FAILURE() << "unscripted integer draw";
        int v = ints.empty() ? min : ints.front();
        if (!ints.empty()) ints.pop_front();
        return v;
    }
    float Range(float min, float) override { return min; }
};

class StoreServiceTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        random_ = std::make_shared<ScriptedRandom>();
        // The source is shared by the whole process, so TearDown has to remove it again before the
        // next test.
        engine::Random::SetSource(random_);
        // The handle is kept in a member because TearDown must pass the same one to unregister.
        // The lambda holds this fixture's address and must not stay registered after the fixture
        // is gone.
        announce_ = DelMessageHandle::Bind(nullptr, [this](Notification&) { ++announced_; });
        MessageDispacher::Instance().AddNotification(LanternEvent::UpdateImageMask, announce_);
    }
    void TearDown() override {
        MessageDispacher::Instance().RemoveNotification(LanternEvent::UpdateImageMask, announce_);
        engine::Random::SetSource(nullptr);
        RuntimeFixture::TearDown();
    }

    // Chooses an offer at `highest` with the draw `r`; the offer's level.
    int OfferLevel(int highest, int r) {
        // Assigning drops leftovers, so exactly one draw is available and a second one inside
        // Budget fails the test. A result of -1 means that nothing is on sale.
        random_->ints = {r};
        store_.Budget(highest);
        return store_.commodity() ? store_.commodity()->level : -1;
    }

    Parlor::GameConfig config_;
    // Must stay below config_: members are constructed in declaration order, and the service is
    // built from the configuration.
    StoreService store_{config_};
    std::shared_ptr<ScriptedRandom> random_;
    DelMessageHandle announce_;
    int announced_ = 0;
};

TEST_F(StoreServiceTest, CatalogueIsTheConfigurationsStoreSection) {
    const auto& list = store_.storeItemList();
    ASSERT_EQ(list.size(), 30u);
    // Comparing addresses shows that the service hands out the configuration's own list rather
    // than a copy.
    EXPECT_EQ(&list, &config_.GetConfig<Parlor::Store>()->storeConfigs);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)]->level, i + 1);
    EXPECT_EQ(store_.commodity(), nullptr);
}

struct DrawCase {
    int highest;
    int r;
    int level;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << "highest " << c.highest << ", r " << c.r << " -> level " << c.level;
}

class StoreServiceDraw : public StoreServiceTest, public ::testing::WithParamInterface<DrawCase> {};

// The expected levels follow running sums of the weights, and a draw equal to a sum still belongs
// to the lower level. For highest level 7 the sums are 20, 80 and 100: a draw of 20 gives level 3,
// 21 and 80 give level 4, and 81 gives level 5.
TEST_P(StoreServiceDraw, ChoosesTheRowPositionOfTheDraw) {
    const DrawCase c = GetParam();
    EXPECT_EQ(OfferLevel(c.highest, c.r), c.level) << "highest " << c.highest << ", r " << c.r;
    EXPECT_EQ(announced_, 1);
    // The offer is the catalogue record itself.
    EXPECT_EQ(store_.commodity(), store_.storeItemList()[static_cast<std::size_t>(c.level - 1)]);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, StoreServiceDraw,
                         ::testing::Values(
                             // Highest level 7: weights 20,60,20 over levels 3,4,5.
                             DrawCase{7, 0, 3}, DrawCase{7, 20, 3}, DrawCase{7, 21, 4}, DrawCase{7, 80, 4},
                             DrawCase{7, 81, 5}, DrawCase{7, 99, 5},
                             // Single-weight rows always give their level.
                             DrawCase{1, 0, 1}, DrawCase{1, 99, 1}, DrawCase{2, 0, 1}, DrawCase{2, 99, 1},
                             DrawCase{3, 0, 2}, DrawCase{3, 99, 2}));

TEST_F(StoreServiceTest, DrawsFromZeroToTheRowTotalExcluded) {
    // The row for level 7 has weights 20, 60 and 20, so the upper bound asked for is their total,
    // 100.
    OfferLevel(7, 50);
    ASSERT_EQ(random_->asked.size(), 1u);
    EXPECT_EQ(random_->asked[0], (std::pair<int, int>{0, 100}));
}

TEST_F(StoreServiceTest, HighestLevelWithoutARowOffersLevelOne) {
    // With nothing scripted, any integer draw would fail the test, so the fallback to level 1 has
    // to happen without one.
    random_->ints = {};
    store_.Budget(99);
    ASSERT_NE(store_.commodity(), nullptr);
    EXPECT_EQ(store_.commodity()->level, 1);
    EXPECT_EQ(announced_, 1);
}

TEST_F(StoreServiceTest, BudgetWithoutAGameUsesLevelOne) {
    random_->ints = {99};
    store_.Budget();
    ASSERT_NE(store_.commodity(), nullptr);
    EXPECT_EQ(store_.commodity()->level, 1);
}

TEST_F(StoreServiceTest, BuyEntityReturnsACopyOfTheOldOfferAndAnnouncesTheNext) {
    OfferLevel(7, 0); // level 3 on sale
    const std::shared_ptr<Entity> offered = store_.commodity();
    announced_ = 0;

    random_->ints = {99}; // next offer: level 5
    // The argument 7 does not choose the next row. With no game the row for level 1 is used, and
    // there even a draw of 99 gives level 1.
    std::shared_ptr<Entity> bought = store_.BuyEntity(7);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->level, 3);
    EXPECT_NE(bought, offered);
    EXPECT_EQ(announced_, 1);
    // BuyEntity draws with the game's level (1 without a game).
    ASSERT_NE(store_.commodity(), nullptr);
    EXPECT_EQ(store_.commodity()->level, 1);

    bought->gridId = 9;
    EXPECT_EQ(offered->gridId, 0);
}

// The first purchase has nothing to hand over, yet it still draws and announces an offer, so a
// second call would find one.
TEST_F(StoreServiceTest, BuyEntityBeforeAnyOfferGivesNullAndChoosesOne) {
    random_->ints = {0};
    EXPECT_EQ(store_.BuyEntity(1), nullptr);
    ASSERT_NE(store_.commodity(), nullptr);
    EXPECT_EQ(announced_, 1);
}

TEST_F(StoreServiceTest, GetEntityCopiesAreIndependent) {
    std::shared_ptr<Entity> a = store_.GetEntity(12);
    std::shared_ptr<Entity> b = store_.GetEntity(12);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::shared_ptr<Entity>& original = store_.storeItemList()[11];
    EXPECT_NE(a, b);
    EXPECT_NE(a, original);
    EXPECT_EQ(a->level, 12);
    EXPECT_EQ(a->icon, original->icon);
    EXPECT_EQ(a->describe, original->describe);
    EXPECT_EQ(a->speed, original->speed);

    a->gridId = 7;
    a->speed = 99;
    EXPECT_EQ(b->gridId, 0);
    EXPECT_NE(b->speed, 99);
    EXPECT_EQ(original->gridId, 0);
    EXPECT_NE(original->speed, 99);

    // The catalogue covers levels 1 to 30, so 0 and 31 are the nearest levels outside it.
    EXPECT_EQ(store_.GetEntity(0), nullptr);
    EXPECT_EQ(store_.GetEntity(31), nullptr);
}

TEST_F(StoreServiceTest, BuyEntity2ChangesTheOfferSilently) {
    OfferLevel(7, 50); // level 4 on sale
    announced_ = 0;

    // OfferLevel has used up the script, so this call must also manage without a draw.
    std::shared_ptr<Entity> copy = store_.BuyEntity2(8);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->level, 8);
    EXPECT_EQ(store_.commodity(), store_.storeItemList()[7]);
    EXPECT_NE(copy, store_.commodity());
    EXPECT_EQ(announced_, 0);

    random_->ints = {0};
    // The purchase hands over the level 8 put on sale by BuyEntity2, whatever its own argument
    // says.
    std::shared_ptr<Entity> bought = store_.BuyEntity(1);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->level, 8);
}

TEST_F(StoreServiceTest, BuyEntity2OfAnUnknownLevelKeepsTheOffer) {
    OfferLevel(7, 50);
    const std::shared_ptr<Entity> before = store_.commodity();
    EXPECT_EQ(store_.BuyEntity2(31), nullptr);
    EXPECT_EQ(store_.commodity(), before);
}

TEST_F(StoreServiceTest, BudgetReadsTheHighestLevelOfTheGamesDataService) {
    const bool logOn = engine::Log::Enabled(); // the game switches the engine log off when it wakes
    engine::SceneObject* host = rt().GetScene().CreateObject("Game");
    auto* game = host->Add<Parlor::Game>();
    ASSERT_EQ(Parlor::Game::instance(), game);
    ASSERT_NE(game->dataService(), nullptr);
    game->dataService()->playerData()->leve = 7;

    // A draw of 21 gives level 4 in the row for level 7 but level 1 in the row for level 1, so the
    // result shows which highest level was read.
    random_->ints = {21};
    store_.Budget();
    ASSERT_NE(store_.commodity(), nullptr);
    EXPECT_EQ(store_.commodity()->level, 4);
    rt().GetScene().Destroy(host);
    engine::Log::SetEnabled(logOn);
}

} // namespace
