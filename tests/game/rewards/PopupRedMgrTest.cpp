// The red-envelope pop-up's own schedule on the real start scene: the level rules, the timed pop-up's
// chain, keeping or replacing a pending time, and the level-4 merges.
#include "game/GameSceneFixture.h"
#include "game/money/MoneyServerTest.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/ads/AdMgr.h"
#include "game/data/PlayerData.h"
#include "game/rewards/PopupRedMgr.h"
#include "game/rules/DataService.h"

#include <gtest/gtest.h>

#include <any>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using money_test::ScriptedRandom;
using Parlor::PopupRedMgr;

namespace {

// Stands in for the red-envelope pop-up: records every time it is opened or fed again.
class RecordingPopup : public UIPanel {
    ENGINE_COMPONENT(RecordingPopup)
  public:
    struct Load {
        double time = 0;
        ObjectArgs args;
    };
    static inline std::vector<Load> loads;
    void OnLoadData(const ObjectArgs& args) override { loads.push_back({GetRuntime().Time().time, args}); }
};

// Opened for the rewarded video of ad site popRed, or without arguments.
bool ForAdSite(const RecordingPopup::Load& l) {
    if (l.args.size() != 1) return false;
    const auto* site = std::any_cast<Parlor::AdMgr::Adsite>(&l.args[0]);
    return site && *site == Parlor::AdMgr::Adsite::popRed;
}

class PopupRedMgrTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        RecordingPopup::loads.clear();
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        RecordingPopup::loads.clear();
        GameSceneFixture::TearDown();
    }

    // The game started with highest level `leve`, then the scheduler created and started; from then on
    // the draws come from `draws`.
    void Begin(int leve, std::deque<int> draws = {}) {
        StartGame();
        random = std::make_shared<ScriptedRandom>();
        random->ints = std::move(draws);
        engine::Random::SetSource(random);
        registry = engine::ComponentRegistry::Global();
        registry.Register<RecordingPopup>("UIPanel", [](RecordingPopup& c, const engine::PropertyReader& p) {
            c.layerIndex = p.Int("layerIndex", c.layerIndex);
        });
        rt().GetResources().SetRegistry(registry);
        SetLevel(leve);
        mgr = rt().GetScene().CreateObject("BubbleGrid")->Add<PopupRedMgr>();
        StepFrames(1);
    }

    static void SetLevel(int leve) { Parlor::Game::instance()->dataService()->playerData()->leve = leve; }
    static void NewHighestLevel(int leve) {
        SetLevel(leve);
        Notification(LanternEvent::ISPopupRed).Send();
    }

    std::size_t Tracked(const std::string& key) {
        std::size_t n = 0;
        for (const auto& e : log().Entries())
            if (e.message == "埋点：" + key) ++n;
        return n;
    }
    // Runs until the pop-up has been opened `n` times in all; false after `seconds`.
    bool UntilLoads(std::size_t n, double seconds) {
        return RunUntil([&] { return RecordingPopup::loads.size() >= n; }, seconds);
    }
    double Now() { return rt().Time().time; }

    engine::ComponentRegistry registry;
    std::shared_ptr<ScriptedRandom> random;
    PopupRedMgr* mgr = nullptr;
};

TEST_F(PopupRedMgrTest, BelowLevelFiveNothingOpensByItself) {
    Begin(4);
    NewHighestLevel(4);
    Step(300);
    EXPECT_TRUE(RecordingPopup::loads.empty());
    EXPECT_TRUE(random->asked.empty());
    EXPECT_EQ(mgr->min, 0);
    EXPECT_EQ(mgr->max, 0);
}

TEST_F(PopupRedMgrTest, LevelsFiveToNineOpenOnTwoDrawsInTen) {
    Begin(5, {1});
    ASSERT_EQ(RecordingPopup::loads.size(), 1u);
    EXPECT_TRUE(ForAdSite(RecordingPopup::loads[0]));
    EXPECT_EQ(Tracked(PopupRedMgr::kChanceKey), 1u);

    // Each new highest level draws again; only 0 and 1 open.
    const std::pair<int, bool> draws[] = {{0, true}, {2, false}, {9, false}, {1, true}, {5, false}};
    int leve = 5;
    for (auto [draw, opens] : draws) {
        SCOPED_TRACE("draw " + std::to_string(draw));
        const std::size_t before = RecordingPopup::loads.size();
        const std::size_t tracked = Tracked(PopupRedMgr::kChanceKey);
        random->ints = {draw};
        NewHighestLevel(leve < 9 ? ++leve : 9);
        EXPECT_EQ(RecordingPopup::loads.size(), before + (opens ? 1 : 0));
        EXPECT_EQ(Tracked(PopupRedMgr::kChanceKey), tracked + (opens ? 1 : 0));
        if (opens) {
            EXPECT_TRUE(ForAdSite(RecordingPopup::loads.back()));
        }
    }
    for (auto range : random->asked) EXPECT_EQ(range, std::make_pair(0, 10));
    // The chance never starts a timed schedule.
    EXPECT_EQ(mgr->max, 0);
    const std::size_t opened = RecordingPopup::loads.size();
    Step(200);
    EXPECT_EQ(RecordingPopup::loads.size(), opened);
}

TEST_F(PopupRedMgrTest, LevelTwelveOpensEveryFiftyToSeventySecondsAndThirteenKeepsThePendingTime) {
    // 55 s at start; 20 s drawn at level 13 is ignored; 60 s after the first run.
    Begin(12, {55, 20, 60});
    EXPECT_EQ(mgr->min, 50);
    EXPECT_EQ(mgr->max, 71);
    EXPECT_EQ(Tracked(PopupRedMgr::kLevel10Key), 1u);
    const double start = Now();

    Step(10);
    NewHighestLevel(13);
    EXPECT_EQ(Tracked(PopupRedMgr::kLevel10Key), 2u);

    ASSERT_TRUE(UntilLoads(1, 60));
    EXPECT_NEAR(Now() - start, 55, 0.05);
    EXPECT_TRUE(RecordingPopup::loads[0].args.empty());

    ASSERT_TRUE(UntilLoads(2, 70));
    EXPECT_NEAR(Now() - start, 115, 0.05);
    EXPECT_TRUE(RecordingPopup::loads[1].args.empty());

    ASSERT_GE(random->asked.size(), 3u);
    for (auto range : random->asked) EXPECT_EQ(range, std::make_pair(50, 71));
    // The chain goes on: the script has run out, so the next waits are the shortest, 50 s.
    ASSERT_TRUE(UntilLoads(3, 51));
    EXPECT_NEAR(Now() - start, 165, 0.05);
}

TEST_F(PopupRedMgrTest, LevelTwentyReplacesThePendingWait) {
    // 70 s at level 12; 40 s from the moment of level 20; then 45 s.
    Begin(12, {70, 40, 45});
    const double start = Now();
    Step(10);
    NewHighestLevel(20);
    EXPECT_EQ(Tracked(PopupRedMgr::kLevel20Key), 1u);
    EXPECT_EQ(mgr->min, 35);
    EXPECT_EQ(mgr->max, 51);

    ASSERT_TRUE(UntilLoads(1, 60));
    EXPECT_NEAR(Now() - start, 50, 0.05);
    ASSERT_TRUE(UntilLoads(2, 60));
    EXPECT_NEAR(Now() - start, 95, 0.05);
    // Nothing was left of the replaced wait.
    Step(1);
    EXPECT_EQ(RecordingPopup::loads.size(), 2u);
    ASSERT_EQ(random->asked.size(), 4u);
    EXPECT_EQ(random->asked[0], std::make_pair(50, 71));
    EXPECT_EQ(random->asked[1], std::make_pair(35, 51));
    EXPECT_EQ(random->asked[2], std::make_pair(35, 51));
    EXPECT_EQ(random->asked[3], std::make_pair(35, 51));
}

TEST_F(PopupRedMgrTest, TheChainEndsWithTheScheduler) {
    Begin(25, {50});
    Step(10);
    rt().GetScene().Destroy(&mgr->Owner());
    Step(100);
    EXPECT_TRUE(RecordingPopup::loads.empty());
}

class PopupRedMgrMergeTest : public PopupRedMgrTest, public testing::WithParamInterface<int> {};

TEST_P(PopupRedMgrMergeTest, EveryLevelFourMergeOpensThePopup) {
    Begin(GetParam());
    const std::size_t atStart = RecordingPopup::loads.size();
    Notification(LanternEvent::ISPopupRedCatLevel).Send();
    Notification(LanternEvent::ISPopupRedCatLevel).Send();
    ASSERT_EQ(RecordingPopup::loads.size(), atStart + 2);
    EXPECT_TRUE(ForAdSite(RecordingPopup::loads[atStart]));
    EXPECT_TRUE(ForAdSite(RecordingPopup::loads[atStart + 1]));
    EXPECT_EQ(Tracked(PopupRedMgr::kLevel4Key), 2u);
    // The second one fed the open pop-up again.
    EXPECT_EQ(rt().GetScene().FindComponents<RecordingPopup>(true).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Levels, PopupRedMgrMergeTest, testing::Values(1, 12, 25));

// The real main screen starts the scheduler: at level 12 the pop-up's own template opens within 70 s.
TEST_F(PopupRedMgrTest, TheMainScreenStartsTheSchedule) {
    StartGame();
    SetLevel(12);
    UIPanel* main = UIManager::Instance().OpenUI(EnumUI::MainPanel);
    ASSERT_NE(main, nullptr);
    engine::SceneObject* bubbles = main->Owner().Find("BubbleGrid");
    ASSERT_NE(bubbles, nullptr);
    ASSERT_NE(bubbles->Get<PopupRedMgr>(), nullptr);
    StepFrames(1);
    EXPECT_EQ(Tracked(PopupRedMgr::kLevel10Key), 1u);

    auto popupOpen = [&] {
        for (UIPanel* p : rt().GetScene().FindComponents<UIPanel>(false))
            if (p->Owner().Name().starts_with("PopupRedPanel")) return true;
        return false;
    };
    EXPECT_FALSE(popupOpen());
    ASSERT_TRUE(RunUntil(popupOpen, 71));
    EXPECT_GE(rt().Time().time, 50);
}

} // namespace
