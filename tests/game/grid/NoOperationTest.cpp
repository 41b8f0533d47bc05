// The idle-hint watcher on the root of the real main screen: which hint six idle seconds bring, the
// tutorial, GetUser, touches that hide the hint, a hint while a tile is held, and the watcher's objects.
#include "game/GameSceneFixture.h"
#include "game/money/MoneyServerTest.h"

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/input/InputDriver.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/grid/NoOperation.h"
#include "game/rules/DataService.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using money_test::ScriptedRandom;

namespace {

float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
Vec3 WorldOf(const SceneObject& o) { return o.Transform().Position(); }

class NoOperationTest : public testing_support::GameSceneFixture {
  protected:
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        GameSceneFixture::TearDown();
    }

    // The game started at tutorial stage `firstLogin` with the cats (cell, level) in the save record and
    // the main screen opened; the watcher is the one on its root, with the screen's hand and buy button.
    // The start-up draws the jackpot interval, the reward bubble's interval and the walking cat's hand
    // delay (scripted to their longest, so that none of them fires before the first hint); draws come
    // from `draws` from then on.
    void Begin(int firstLogin, const std::vector<std::pair<int, int>>& cats = {},
               std::deque<int> draws = {}) {
        Parlor::Game& game = StartGame();
        Parlor::PlayerData& record = *game.dataService()->playerData();
        record.firstLogin = firstLogin;
        record.exhibitionCat = nullptr;
        record.entityList.clear();
        for (auto [cell, level] : cats) {
            auto cat = std::make_shared<Parlor::Entity>();
            cat->id = cat->level = level;
            cat->icon = "cat_01";
            cat->gridId = cell;
            record.entityList.push_back(cat);
        }
        random = std::make_shared<ScriptedRandom>();
        random->ints = {9, 60, 9};
        engine::Random::SetSource(random);
        OpenMainScreen();
        started = rt().Time().time;
        ASSERT_EQ(random->asked, (std::vector<std::pair<int, int>>{{5, 10}, {40, 61}, {5, 10}}))
            << "the start-up's own draws";
        random->asked.clear();
        random->ints = std::move(draws);
        watcher = screen->Get<NoOperation>();
        ASSERT_NE(watcher, nullptr);
        hand = watcher->GuidanceImag.Get();
        buy = watcher->BuyObj.Get();
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(buy, nullptr);
    }

    SceneObject* Cell(int n) { return screen->Find("Panel/Cell" + std::to_string(n)); }
    bool HandShown() const { return hand->ActiveSelf(); }
    float HandScale() const { return hand->Transform().LocalScale().x; }
    // Runs until the hand shows; false after `seconds`.
    bool UntilHint(double seconds) {
        return RunUntil([&] { return HandShown(); }, seconds);
    }
    // A pointer press and release somewhere on the screen.
    void Touch() {
        engine::InputDriver input(rt());
        input.DownAt({20, 20});
        input.UpAt({20, 20});
    }
    // Cells whose tile is larger than at rest.
    std::vector<int> PulsingCells() {
        std::vector<int> out;
        for (int n = 0; n < 14; ++n)
            if (Parlor::ItemBox* tile = TileIn(n); tile && tile->Owner().Transform().LocalScale().x > 1.01f)
                out.push_back(n);
        return out;
    }
    static void ExpectAtRest(const Parlor::ItemBox& tile) {
        const auto& t = tile.Owner().Transform();
        EXPECT_FLOAT_EQ(t.LocalScale().x, 1);
        EXPECT_FLOAT_EQ(t.LocalScale().y, 1);
        EXPECT_FLOAT_EQ(t.LocalPosition().x, -10);
        EXPECT_FLOAT_EQ(t.LocalPosition().y, 0);
    }

    SceneObject* hand = nullptr;
    SceneObject* buy = nullptr;
    NoOperation* watcher = nullptr;
    std::shared_ptr<ScriptedRandom> random;
    double started = 0;
};

// What six idle seconds show.
enum class Hint { None, Buy, Merge, Discard };
struct ChoiceCase {
    const char* name;
    std::vector<std::pair<int, int>> cats; // (cell, level)
    std::deque<int> draws;
    Hint hint;
    int from = -1, to = -1;   // cells the hand slides between (to -1: the give-away area)
    std::vector<int> pulsing; // cells whose tiles pulse
};

// Fourteen cats of distinct levels, lowest (2) in cell 9 listed in the middle; with `pair` the cats
// in cells 3 and 11 share a level.
std::vector<std::pair<int, int>> FullGrid(bool pair, int count = 14) {
    std::vector<std::pair<int, int>> cats;
    for (int cell = 0; cell < count; ++cell) cats.emplace_back(cell, cell == 9 ? 2 : 10 + cell);
    if (pair) cats[11].second = cats[3].second;
    return cats;
}

const std::vector<std::pair<int, int>> kPairsOf3And5 = {{7, 3}, {1, 5}, {2, 3}, {9, 5}, {4, 7}};

const ChoiceCase kChoiceCases[] = {
    {"NoCats", {}, {}, Hint::None, -1, -1, {}},
    {"OneCat", {{5, 8}}, {}, Hint::Buy, -1, -1, {}},
    {"PairOfThrees", kPairsOf3And5, {0}, Hint::Merge, 2, 7, {2, 7}},
    {"PairOfFives", kPairsOf3And5, {1}, Hint::Merge, 1, 9, {1, 9}},
    {"FullGridWithoutPairs", FullGrid(false), {}, Hint::Discard, 9, -1, {}},
    {"ThirteenWithoutPairs", FullGrid(false, 13), {}, Hint::Buy, -1, -1, {}},
    {"APairBeforeAFullGrid", FullGrid(true), {}, Hint::Merge, 3, 11, {3, 11}},
};

class NoOperationChoiceTest : public NoOperationTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(NoOperationChoiceTest, SixIdleSecondsShowTheHint) {
    const ChoiceCase& c = GetParam();
    Begin(3, c.cats, c.draws);
    EXPECT_FALSE(HandShown());
    if (c.hint == Hint::None) {
        Step(30);
        EXPECT_FALSE(HandShown());
        return;
    }
    ASSERT_TRUE(UntilHint(7));
    EXPECT_GT(rt().Time().time - started, 6.0);
    EXPECT_LT(rt().Time().time - started, 6.05);
    // The level pair is drawn among the levels with two or more cats.
    if (!c.draws.empty()) {
        ASSERT_EQ(random->asked.size(), 1u);
        EXPECT_EQ(random->asked[0], std::make_pair(0, 2));
    }

    if (c.hint == Hint::Buy) {
        EXPECT_LT(Distance(WorldOf(*hand), WorldOf(*buy)), 1e-3f);
        Step(0.5);
        EXPECT_GT(HandScale(), 1.05f);
        Step(1.0);
        EXPECT_LT(HandScale(), 1.2f);
        EXPECT_TRUE(PulsingCells().empty());
        return;
    }
    const Vec3 from = WorldOf(*Cell(c.from));
    const Vec3 to = c.to >= 0 ? WorldOf(*Cell(c.to)) : WorldOf(*screen->Find("GiveAway"));
    const float span = Distance(from, to);
    EXPECT_LT(Distance(WorldOf(*hand), from), 0.05f * span);
    Step(0.5);
    EXPECT_EQ(PulsingCells(), c.pulsing);
    EXPECT_FLOAT_EQ(HandScale(), 1);
    // Near the goal at the end of the 2 s slide, then from the start again.
    Step(1.45);
    EXPECT_LT(Distance(WorldOf(*hand), to), 0.05f * span);
    Step(0.1);
    EXPECT_LT(Distance(WorldOf(*hand), from), 0.2f * span);
}

INSTANTIATE_TEST_SUITE_P(Table, NoOperationChoiceTest, testing::ValuesIn(kChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(NoOperationTest, SilentDuringTheTutorialUntilGetUser) {
    Begin(1, {{0, 2}, {5, 2}});
    for (int i = 0; i < 6; ++i) {
        Step(10);
        Touch();
    }
    Step(10);
    EXPECT_FALSE(HandShown());
    EXPECT_FALSE(watcher->OnIsCilck);

    // The idle count is not restarted: the last counted moment is the watcher's start, long ago.
    watcher->GetUser();
    StepFrames(1);
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(watcher->OnIsCilck);
}

TEST_F(NoOperationTest, GetUserSoonAfterStartShowsTheHintSixSecondsAfterStart) {
    Begin(2, {{0, 4}});
    Step(2);
    watcher->GetUser();
    ASSERT_TRUE(UntilHint(5));
    EXPECT_NEAR(rt().Time().time - started, 6, 0.05);
}

TEST_F(NoOperationTest, ATouchHidesTheHintRestoresTheTilesAndStartsTheCountAgain) {
    Begin(3, {{0, 2}, {5, 2}, {6, 9}});
    ASSERT_TRUE(UntilHint(7));
    Step(0.6);
    ASSERT_EQ(PulsingCells(), (std::vector<int>{0, 5}));
    hand->Transform().SetLocalScale({1, 1, 1});

    Touch();
    const double touched = rt().Time().time;
    EXPECT_FALSE(HandShown());
    EXPECT_EQ(watcher->tempCatObj1.Get(), nullptr);
    EXPECT_EQ(watcher->tempCatObj2.Get(), nullptr);
    // The pulse is stopped, not just reset for a frame.
    Step(0.5);
    for (int cell : {0, 5, 6}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        ASSERT_NE(TileIn(cell), nullptr);
        ExpectAtRest(*TileIn(cell));
    }
    EXPECT_FALSE(HandShown());

    // Six seconds after the touch the hint comes again.
    ASSERT_TRUE(UntilHint(7));
    EXPECT_NEAR(rt().Time().time - touched, 6, 0.05);
}

TEST_F(NoOperationTest, TouchesKeepTheHintAway) {
    Begin(3, {{0, 4}});
    for (int i = 0; i < 10; ++i) {
        Step(5);
        Touch();
    }
    EXPECT_FALSE(HandShown());
}

TEST_F(NoOperationTest, AStoppedPulseLeavesTheHandAtItsOwnScale) {
    Begin(3, {{0, 4}});
    ASSERT_TRUE(UntilHint(7));
    Step(0.5);
    ASSERT_GT(HandScale(), 1.05f);
    Touch();
    EXPECT_FLOAT_EQ(HandScale(), 1);
}

TEST_F(NoOperationTest, AHintWhileATileIsHeldPointsAtItsEmptyCell) {
    Begin(3, {{0, 2}, {5, 2}});
    StepFrames(30);
    Parlor::ItemBox* held = TileIn(0);
    ASSERT_NE(held, nullptr);
    engine::InputDriver input(rt());
    const Vec2 start = input.CenterOnScreen(held->Owner());
    input.DownAt(start);
    input.MoveAt(start + Vec2{60, 60});
    ASSERT_EQ(TileIn(0), nullptr) << "the tile is lifted out of its cell";

    ASSERT_TRUE(UntilHint(7));
    EXPECT_LT(Distance(WorldOf(*hand), WorldOf(*Cell(0))),
              0.05f * Distance(WorldOf(*Cell(0)), WorldOf(*Cell(5))));
    EXPECT_EQ(watcher->tempCatObj1.Get(), nullptr);
    ASSERT_NE(watcher->tempCatObj2.Get(), nullptr);
    Step(0.5);
    EXPECT_EQ(PulsingCells(), (std::vector<int>{5}));
    EXPECT_FLOAT_EQ(held->Owner().Transform().LocalScale().x, 1);

    // Released over nothing, the tile goes home; the next touch ends the hint.
    input.UpAt(start + Vec2{60, 60});
    ASSERT_EQ(TileIn(0), held);
    Touch();
    EXPECT_FALSE(HandShown());
    ExpectAtRest(*held);
    ExpectAtRest(*TileIn(5));
}

// GetUser while a hint shows re-arms the watch, so the hint is shown again at once: the first hint's
// slide and pulses must not outlive the next touch.
TEST_F(NoOperationTest, GetUserWhileAHintShowsLeavesNothingRunningAfterTheNextTouch) {
    Begin(3, {{0, 2}, {5, 2}, {6, 9}});
    ASSERT_TRUE(UntilHint(7));
    Step(0.3);
    watcher->GetUser();
    StepFrames(1);
    ASSERT_TRUE(HandShown());
    Step(0.3);

    Touch();
    EXPECT_FALSE(HandShown());
    const Vec3 handAt = WorldOf(*hand);
    Step(0.5);
    EXPECT_TRUE(PulsingCells().empty());
    for (int cell : {0, 5}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        ASSERT_NE(TileIn(cell), nullptr);
        ExpectAtRest(*TileIn(cell));
    }
    EXPECT_LT(Distance(WorldOf(*hand), handAt), 1e-3f) << "the hidden hand keeps sliding";
}

TEST_F(NoOperationTest, RegistersAsTheMainScreensWatcherUntilDestroyed) {
    Begin(3);
    EXPECT_EQ(Parlor::MainPanelBase::noOperat.Get(), watcher);
    rt().GetScene().Destroy(watcher);
    EXPECT_EQ(Parlor::MainPanelBase::noOperat.Get(), nullptr);
}

TEST_F(NoOperationTest, MaxLevelFindsTheHighestLevelWithMoreThanOneCat) {
    Begin(3);
    auto cat = [](int level) {
        auto c = std::make_shared<Parlor::Entity>();
        c->level = level;
        return c;
    };
    const std::vector<std::shared_ptr<Parlor::Entity>> list = {cat(2), cat(6), cat(2),
                                                               cat(4), cat(6), cat(4)};
    EXPECT_EQ(watcher->MaxLevel(9, list), (std::vector{list[1], list[4]}));
    EXPECT_EQ(watcher->MaxLevel(5, list), (std::vector{list[3], list[5]}));
    EXPECT_TRUE(watcher->MaxLevel(1, list).empty());
    EXPECT_TRUE(watcher->MaxLevel(9, {cat(3), cat(5)}).empty());
}

// The real main screen: the watcher on its root finds its objects, and its hand lets taps through.
TEST_F(NoOperationTest, MainScreenTemplateCarriesTheWatcher) {
    Begin(3, {{0, 1}});
    SceneObject& main = *screen;
    auto* w = main.Get<NoOperation>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Parlor::MainPanelBase::noOperat.Get(), w);
    EXPECT_EQ(w->GuidanceImag.Get(), main.Find("GuidanceImag"));
    EXPECT_EQ(w->GridObj.Get(), main.Find("Panel"));
    EXPECT_EQ(w->BuyObj.Get(), main.Find("down/btnPurchase"));
    EXPECT_EQ(w->RecycleObj.Get(), main.Find("GiveAway"));

    ASSERT_TRUE(RunUntil([&] { return w->GuidanceImag->ActiveSelf(); }, 7));
    SceneObject* purchase = main.Find("down/btnPurchase");
    EXPECT_LT(Distance(WorldOf(*w->GuidanceImag), WorldOf(*purchase)), 1e-3f);
    // The hand lies over the buy button and the tap still reaches the button.
    EXPECT_TRUE(testing_support::Tap(rt(), purchase->Path()));
    EXPECT_FALSE(w->GuidanceImag->ActiveSelf());
}

} // namespace
