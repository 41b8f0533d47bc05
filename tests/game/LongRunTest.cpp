// Thirty minutes of game time with scripted purchases and merges on the real main screen: what the
// game keeps alive stays bounded, and the save file always matches the record in memory.
#include "game/GameSceneFixture.h"

#include "engine/anim/Tween.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "framework/data/BinaryWriter.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/rules/DataService.h"
#include "screens/main/MainPanel.h"
#include "sdk/core/TimerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

namespace {

std::size_t CountObjects(const engine::SceneObject& o) {
    std::size_t n = 1;
    for (const engine::SceneObject* c : o.Children()) n += CountObjects(*c);
    return n;
}

class LongRunTest : public testing_support::GameSceneFixture {
  protected:
    std::size_t LiveObjects() {
        std::size_t n = 0;
        for (engine::SceneObject* root : rt().GetScene().Roots()) n += CountObjects(*root);
        return n;
    }
    // The objects that are not part of a cat tile (tiles come and go with the cats).
    std::size_t ObjectsBesideTiles(Parlor::GridMgr& grid) {
        std::size_t n = LiveObjects();
        for (auto& tile : grid.ItemBoxList)
            if (tile) n -= CountObjects(tile->Owner());
        return n;
    }
    // The live SDK timers beside the main screen's jackpot pulse (which keeps one of its own).
    std::size_t LiveSdkTimersBesideTheJackpot(const Parlor::MainPanel& panel) {
        QM::TimerManager* manager = QM::TimerManager::Existing();
        if (!manager) return 0;
        std::size_t n = 0;
        for (const auto& timer : manager->Timers())
            if (timer != panel.JackpotTimer()) ++n;
        return n;
    }
    bool JackpotTimerLive(const Parlor::MainPanel& panel) {
        QM::TimerManager* manager = QM::TimerManager::Existing();
        if (!manager || !panel.JackpotTimer()) return false;
        const auto& timers = manager->Timers();
        return std::find(timers.begin(), timers.end(), panel.JackpotTimer()) != timers.end();
    }
    // Drops the first tile onto another tile of the same level, as a drag would; false when there is no
    // such pair.
    bool MergeSomePair(Parlor::GridMgr& grid) {
        for (auto& a : grid.ItemBoxList)
            for (auto& b : grid.ItemBoxList) {
                if (!a || !b || a.Get() == b.Get() || !a->entity || !b->entity) continue;
                if (a->entity->level != b->entity->level || a->entity->level >= 30) continue;
                Notification n(LanternEvent::compound);
                n.SetItem("dragItem", engine::Ref<Parlor::ItemBox>(a.Get()));
                n.SetItem("gridItem", engine::Ref<Parlor::ItemBox>(b.Get()));
                n.Send();
                return true;
            }
        return false;
    }
    void ExpectSaveMatchesMemory(Parlor::DataService& data) {
        auto saved = Utility::Load<Parlor::PlayerData>("PlayerData");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(BinaryWriter::Encode(saved), BinaryWriter::Encode(data.playerData()));
    }
};

TEST_F(LongRunTest, HalfAnHourOfBuyingAndMergingStaysBoundedAndSaved) {
    Parlor::Game& game = StartGame();
    OpenMainScreen();
    const Parlor::MainPanel* panel = screen->Get<Parlor::MainPanel>();
    ASSERT_NE(panel, nullptr);
    // The screen's own merge effect plays every merge.
    ASSERT_NE(Parlor::MainPanelBase::blendCatAnim.Get(), nullptr);
    Parlor::DataService& data = *game.dataService();
    Parlor::GridMgr& grid = *game.gridMgr();
    // Past the tutorial, so merges raise the highest level.
    data.playerData()->firstLogin = 3;

    constexpr float kFrame = 0.05f;
    const std::size_t objectsAtStart = ObjectsBesideTiles(grid);
    std::size_t mostObjects = 0, mostTimers = 0, mostTweens = 0;
    int purchases = 0, merges = 0;
    bool jackpotAlwaysLive = true;
    for (int second = 1; second <= 30 * 60; ++second) {
        for (int f = 0; f < 20; ++f) rt().Frame(kFrame);
        if (second % 2 == 0) {
            const int before = data.count();
            Notification(LanternEvent::buy).Send();
            if (data.count() < before) ++purchases;
        }
        if (second % 3 == 0 && !data.isCompound() && MergeSomePair(grid)) ++merges;

        mostObjects = std::max(mostObjects, ObjectsBesideTiles(grid));
        mostTimers = std::max(mostTimers, LiveSdkTimersBesideTheJackpot(*panel));
        jackpotAlwaysLive = jackpotAlwaysLive && JackpotTimerLive(*panel);
        mostTweens = std::max(mostTweens, rt().Tweens().ActiveCount());
        if (second % 300 == 0) ExpectSaveMatchesMemory(data);
    }
    // Let the last merge effect end.
    for (int f = 0; f < 60; ++f) rt().Frame(kFrame);

    // The purchases are limited by the energy refill (one point per 30 or 60 s).
    EXPECT_GT(purchases, 50);
    EXPECT_GT(merges, 50);
    // One refill chain at most and the jackpot pulse's one timer, and nothing else on the SDK timers.
    EXPECT_LE(mostTimers, 1u);
    EXPECT_TRUE(jackpotAlwaysLive);
    // Per tile: the pop-in or the hop, and per cell at most one "+1" in flight.
    EXPECT_LE(mostTweens, 14u * 4);
    // Beside the tiles only the "+1" pool grows, to the most in flight at once: one per producing tile
    // (an object and its text).
    EXPECT_LE(mostObjects, objectsAtStart + 14 * 2);
    EXPECT_EQ(grid.ItemBoxList.size(), data.playerData()->entityList.size());
    EXPECT_LE(data.playerData()->entityList.size(), 14u);
    ExpectSaveMatchesMemory(data);
    EXPECT_GT(data.level(), 5);
}

} // namespace
