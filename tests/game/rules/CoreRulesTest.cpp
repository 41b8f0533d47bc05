// The data service's core rules on the running game with its main screen open: purchases and the energy
// refill, granted cats, give-aways and merges, observed through the bus messages and the save record.
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/Resources.h"
#include "framework/data/Utility.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/GameSceneFixture.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/money/TaskType.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "screens/main/MainPanel.h"
#include "sdk/core/TimerManager.h"
#include "support/JavaFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Parlor::Entity;
using Parlor::ItemBox;
using ::testing::ElementsAre;

namespace {

// Random draws under the test's control: floats give `nextFloat` (clamped to the range), integers give
// the top of their range; every integer range asked for is recorded.
class FixedRandom : public engine::RandomSource {
  public:
    int Range(int min, int maxExclusive) override {
        intRanges.emplace_back(min, maxExclusive);
        return maxExclusive > min ? maxExclusive - 1 : min;
    }
    float Range(float min, float max) override {
        return nextFloat < min ? min : (nextFloat > max ? max : nextFloat);
    }

    float nextFloat = 50;
    std::vector<std::pair<int, int>> intRanges;
};

class CoreRulesTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        random_ = std::make_shared<FixedRandom>();
        engine::Random::SetSource(random_);
        game_ = &StartGame();
        // Everything the rules send; not the requests the tests send themselves.
        for (int id = LanternEvent::compound; id <= LanternEvent::CoolDownTime; ++id)
            if (!IsRequest(id))
                MessageDispacher::Instance().AddNotification(
                    id, DelMessageHandle::Bind(nullptr, [this](Notification& n) { sent_.push_back(n); }));
        // The tile a 107 names, taken when it is sent: the grid destroys it on the same message.
        MessageDispacher::Instance().AddNotification(
            LanternEvent::removeItemBox, DelMessageHandle::Bind(nullptr, [this](Notification& n) {
                const auto* tile = n.GetItemAs<engine::Ref<ItemBox>>("removeItem");
                removed_.push_back(tile ? tile->Get() : nullptr);
            }));
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        GameSceneFixture::TearDown();
    }

    static bool IsRequest(int id) {
        return id == LanternEvent::compound || id == LanternEvent::container ||
               id == LanternEvent::gridIdChange || id == LanternEvent::buy || id == LanternEvent::AddBoxCat ||
               id == LanternEvent::AddRecordCount;
    }

    Parlor::DataService& ds() { return *game_->dataService(); }
    Parlor::PlayerData& pd() { return *ds().playerData(); }

    // The tutorial finished, highest level `leve`, and exactly the given cats (levels), cell i for cat i,
    // laid out on the main screen: opened on the first call (its start-up lays out the record), later
    // calls take the old tiles away and lay the new record out as the start-up does. Messages are
    // recorded from after this.
    void Player(int leve, std::vector<int> levels, int firstLogin = 3) {
        pd().firstLogin = firstLogin;
        pd().leve = leve;
        pd().entityList.clear();
        pd().exhibitionCat = nullptr;
        int cell = 0;
        for (int level : levels) {
            auto cat = game_->storeService()->GetEntity(level);
            ASSERT_NE(cat, nullptr) << "level " << level;
            cat->gridId = cell++;
            pd().entityList.push_back(cat);
        }
        if (!screen) {
            OpenMainScreen();
        } else {
            Parlor::GridMgr& grid = *game_->gridMgr();
            const auto tiles = grid.ItemBoxList;
            for (const auto& tile : tiles) {
                Notification remove(LanternEvent::removeItemBox);
                remove.SetItem("removeItem", tile);
                remove.Send();
            }
            grid.Refresh();
        }
        sent_.clear();
        removed_.clear();
    }

    // The main screen's tile of cat i of the save record.
    ItemBox* Tile(std::size_t i) {
        auto cat = pd().entityList.at(i);
        ItemBox* tile = TileIn(cat->gridId);
        EXPECT_NE(tile, nullptr) << "no tile in cell " << cat->gridId;
        if (tile) {
            EXPECT_EQ(tile->entity, cat);
        }
        return tile;
    }

    // The main screen's merge effect, idle and hidden until a merge starts it.
    Effect_BlendCat* Effect() {
        Effect_BlendCat* fx = Parlor::MainPanelBase::blendCatAnim.Get();
        EXPECT_NE(fx, nullptr) << "the main screen has no merge effect";
        if (fx) {
            EXPECT_FALSE(fx->Owner().ActiveSelf());
        }
        return fx;
    }

    static void Merge(ItemBox* drag, ItemBox* target) {
        Notification n(LanternEvent::compound);
        if (drag) n.SetItem("dragItem", engine::Ref<ItemBox>(drag));
        if (target) n.SetItem("gridItem", engine::Ref<ItemBox>(target));
        n.Send();
    }
    static void Send(int id) { Notification(id).Send(); }

    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const auto& n : sent_) ids.push_back(n.NotifyId());
        return ids;
    }
    std::vector<const Notification*> Of(int id) const {
        std::vector<const Notification*> out;
        for (const auto& n : sent_)
            if (n.NotifyId() == id) out.push_back(&n);
        return out;
    }
    bool PanelOpen(EnumUI id) { return UIManager::Instance().dicOpenPanels.count(static_cast<int>(id)) > 0; }
    std::shared_ptr<Parlor::PlayerData> Saved() { return Utility::Load<Parlor::PlayerData>("PlayerData"); }

    // Merges two cats of the given level with the effect running to its end.
    void MergeToEnd(std::size_t a, std::size_t b) {
        Merge(Tile(a), Tile(b));
        Step(2);
    }

    Parlor::Game* game_ = nullptr;
    std::shared_ptr<FixedRandom> random_;
    std::vector<Notification> sent_;
    std::vector<const ItemBox*> removed_;
};

// ---- Purchase ----

TEST_F(CoreRulesTest, FullGridRefusesAPurchaseEvenWithEnergyLeft) {
    Player(3, std::vector<int>(14, 1));
    ASSERT_EQ(pd().count, 20);
    Send(LanternEvent::buy);
    EXPECT_THAT(Ids(), ElementsAre(LanternEvent::ShowTips));
    EXPECT_EQ(Of(LanternEvent::ShowTips)[0]->GetString("Tips"), "位置已满，请先合成猫");
    EXPECT_EQ(pd().count, 20);
    EXPECT_EQ(pd().entityList.size(), 14u);
    EXPECT_FALSE(PanelOpen(EnumUI::PopupReceivePanel));
}

TEST_F(CoreRulesTest, PurchaseWithoutEnergyOpensTheEnergyPopupAndShowsTheTip) {
    Player(3, {1});
    pd().count = 0;
    Send(LanternEvent::buy);
    EXPECT_TRUE(PanelOpen(EnumUI::PopupReceivePanel));
    EXPECT_THAT(Ids(), ElementsAre(LanternEvent::ShowTips));
    EXPECT_EQ(Of(LanternEvent::ShowTips)[0]->GetString("Tips"), "稍等正在冷却");
    EXPECT_EQ(pd().count, 0);
    EXPECT_EQ(pd().entityList.size(), 1u);
}

TEST_F(CoreRulesTest, PurchaseAtFullEnergyTakesTheOfferAndStartsA60SecondRefill) {
    Player(3, {1});
    // The refill step armed at creation finds the energy full and ends its chain.
    Step(61);
    ASSERT_FALSE(ds().RefillPending());
    ASSERT_EQ(pd().count, 20);
    sent_.clear();
    const std::shared_ptr<Entity> offer = game_->storeService()->commodity();
    ASSERT_NE(offer, nullptr);

    Send(LanternEvent::buy);
    EXPECT_EQ(pd().count, 19);
    ASSERT_EQ(pd().entityList.size(), 2u);
    const auto bought = pd().entityList.back();
    EXPECT_EQ(bought->level, offer->level);
    EXPECT_NE(bought, offer); // a copy of the catalogue record

    auto added = Of(LanternEvent::addNewEntity);
    ASSERT_EQ(added.size(), 1u);
    ASSERT_NE(added[0]->GetItemAs<std::shared_ptr<Entity>>("newEntity"), nullptr);
    EXPECT_EQ(*added[0]->GetItemAs<std::shared_ptr<Entity>>("newEntity"), bought);
    EXPECT_EQ(added[0]->GetInt("count"), 19);
    auto energy = Of(LanternEvent::itmeChange);
    ASSERT_EQ(energy.size(), 1u);
    EXPECT_EQ(energy[0]->GetInt("count"), 19);
    auto task = Of(LanternEvent::FulfilTask);
    ASSERT_EQ(task.size(), 1u);
    ASSERT_NE(task[0]->GetItemAs<MoneySystem::TaskType>("TaskType"), nullptr);
    EXPECT_EQ(*task[0]->GetItemAs<MoneySystem::TaskType>("TaskType"), MoneySystem::TaskType::purchase);
    auto cool = Of(LanternEvent::CoolDownTime);
    ASSERT_EQ(cool.size(), 1u);
    EXPECT_FLOAT_EQ(cool[0]->GetFloat("coolDownTime"), 60);
    EXPECT_TRUE(ds().RefillPending());
    // The energy message comes after the new cat, the refill after the task.
    std::vector<int> ids = Ids();
    auto pos = [&](int id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(pos(LanternEvent::addNewEntity), pos(LanternEvent::itmeChange));
    EXPECT_LT(pos(LanternEvent::itmeChange), pos(LanternEvent::FulfilTask));
    EXPECT_LT(pos(LanternEvent::FulfilTask), pos(LanternEvent::CoolDownTime));

    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->count, 19);
    EXPECT_EQ(saved->entityList.size(), 2u);

    // A second purchase (19 -> 18) arms nothing new.
    sent_.clear();
    Send(LanternEvent::buy);
    EXPECT_TRUE(Of(LanternEvent::CoolDownTime).empty());
}

// ---- Energy refill ----

TEST_F(CoreRulesTest, RefillStepLengthFollowsTheEnergyWhenArmed) {
    struct Case {
        int energyBeforeTick;
        int after;      // energy after the pending step fired
        float nextStep; // seconds of the step armed next; 0 = none (the chain ended)
    };
    const Case cases[] = {{8, 9, 30}, {9, 10, 60}, {19, 20, 60}, {25, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("energy " + std::to_string(c.energyBeforeTick));
        // Let whatever step is pending fire with full energy, so the chain ends, then arm a fresh one.
        pd().count = 20;
        Step(61);
        ASSERT_FALSE(ds().RefillPending());
        pd().count = 20;
        ds().CoolDown();
        pd().count = c.energyBeforeTick;
        sent_.clear();
        Step(60.5);
        EXPECT_EQ(pd().count, c.after);
        auto cool = Of(LanternEvent::CoolDownTime);
        if (c.nextStep == 0) {
            EXPECT_TRUE(cool.empty());
            EXPECT_FALSE(ds().RefillPending());
            EXPECT_TRUE(Of(LanternEvent::itmeChange).empty());
        } else {
            ASSERT_EQ(cool.size(), 1u);
            EXPECT_FLOAT_EQ(cool[0]->GetFloat("coolDownTime"), c.nextStep);
            EXPECT_TRUE(ds().RefillPending());
            ASSERT_EQ(Of(LanternEvent::itmeChange).size(), 1u);
            EXPECT_EQ(Of(LanternEvent::itmeChange)[0]->GetInt("count"), c.after);
        }
    }
}

TEST_F(CoreRulesTest, PurchasesDuringARefillNeverStartASecondChain) {
    Player(3, {1});
    Step(61); // the creation step ends its chain at full energy
    ASSERT_FALSE(ds().RefillPending());
    // The SDK timers beside the main screen's jackpot pulse, which always keeps one.
    const auto* panel = screen->Get<Parlor::MainPanel>();
    ASSERT_NE(panel, nullptr);
    auto timers = [panel] {
        std::size_t n = 0;
        if (QM::TimerManager* manager = QM::TimerManager::Existing())
            for (const auto& timer : manager->Timers())
                if (timer != panel->JackpotTimer()) ++n;
        return n;
    };

    // Three purchases: 20 -> 17; the first arms a 60-second step.
    for (int i = 0; i < 3; ++i) Send(LanternEvent::buy);
    ASSERT_EQ(pd().count, 17);
    const struct {
        double wait;
        int energy;
    } firstLeg[] = {{60.5, 18}, {60, 19}, {60, 20}};
    for (const auto& s : firstLeg) {
        Step(s.wait);
        EXPECT_EQ(pd().count, s.energy);
        EXPECT_LE(timers(), 1u);
    }
    // The step armed at 20 is pending; three purchases in that window (20 -> 17) start no second chain,
    // so the energy still rises by one a minute.
    Step(20);
    ASSERT_TRUE(ds().RefillPending());
    for (int i = 0; i < 3; ++i) Send(LanternEvent::buy);
    ASSERT_EQ(pd().count, 17);
    const struct {
        double wait;
        int energy;
    } secondLeg[] = {{40, 18}, {60, 19}, {60, 20}};
    for (const auto& s : secondLeg) {
        Step(s.wait);
        EXPECT_EQ(pd().count, s.energy);
        EXPECT_LE(timers(), 1u);
    }
    // The last step finds the energy full: the chain ends, its timer is gone, and nothing more happens
    // for the rest of the ten minutes.
    Step(60);
    EXPECT_FALSE(ds().RefillPending());
    EXPECT_EQ(timers(), 0u);
    sent_.clear();
    Step(600 - 61 - 3 * 60.5 - 20 - 40 - 2 * 60 - 60);
    EXPECT_EQ(pd().count, 20);
    EXPECT_TRUE(Of(LanternEvent::itmeChange).empty());
}

TEST_F(CoreRulesTest, AddFrequencyHasNoUpperBoundAndSaves) {
    pd().count = 20;
    ds().AddFrequency(5);
    EXPECT_EQ(pd().count, 25);
    ASSERT_EQ(Of(LanternEvent::itmeChange).size(), 1u);
    EXPECT_EQ(Of(LanternEvent::itmeChange)[0]->GetInt("count"), 25);
    EXPECT_EQ(Saved()->count, 25);
}

// ---- Granted cats and give-aways ----

TEST_F(CoreRulesTest, GrantedCatIsAddedWhenItFitsAndLostWhenTheGridIsFull) {
    struct Case {
        const char* name;
        int cats;
        bool asEntity; // false: the payload is an int
        bool expectAdded;
        const char* tip;
    };
    const Case cases[] = {{"fits", 13, true, true, nullptr},
                          {"full", 14, true, false, "位置已满，猫咪逃跑了！"},
                          {"wrong payload", 3, false, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player(3, std::vector<int>(static_cast<std::size_t>(c.cats), 1));
        sent_.clear();
        auto cat = game_->storeService()->GetEntity(5);
        Notification n(LanternEvent::AddBoxCat);
        if (c.asEntity)
            n.SetItem("catData", cat);
        else
            n.SetItem("catData", 5);
        n.Send();

        EXPECT_EQ(pd().entityList.size(), static_cast<std::size_t>(c.cats + (c.expectAdded ? 1 : 0)));
        auto added = Of(LanternEvent::addNewEntity);
        if (c.expectAdded) {
            EXPECT_EQ(pd().entityList.back(), cat);
            ASSERT_EQ(added.size(), 1u);
            EXPECT_EQ(*added[0]->GetItemAs<std::shared_ptr<Entity>>("newEntity"), cat);
            EXPECT_EQ(Saved()->entityList.size(), static_cast<std::size_t>(c.cats + 1));
        } else {
            EXPECT_TRUE(added.empty());
        }
        auto tips = Of(LanternEvent::ShowTips);
        if (c.tip) {
            ASSERT_EQ(tips.size(), 1u);
            EXPECT_EQ(tips[0]->GetString("Tips"), c.tip);
        } else {
            EXPECT_TRUE(tips.empty());
        }
    }
}

TEST_F(CoreRulesTest, GiveAwayRemovesTheCatAndClearsAWalkingCat) {
    Player(3, {2, 3});
    ItemBox* walker = Tile(1);
    walker->catCondition = true;
    pd().exhibitionCat = pd().entityList[1];
    ds().Save();

    Notification n(LanternEvent::container);
    n.SetItem("dragItem", engine::Ref<ItemBox>(walker));
    n.Send();
    ASSERT_EQ(pd().entityList.size(), 1u);
    EXPECT_EQ(pd().entityList[0]->level, 2);
    EXPECT_EQ(pd().exhibitionCat, nullptr);
    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->entityList.size(), 1u);
    EXPECT_EQ(saved->exhibitionCat, nullptr);
}

// ---- Merge ----

TEST_F(CoreRulesTest, MergeRunsThroughTheEffectWithItsMessagesInOrder) {
    testing_support::JavaFixture java(rt());
    Player(3, {3, 1, 3});
    ASSERT_NE(Effect(), nullptr);
    ItemBox* drag = Tile(0);
    ItemBox* target = Tile(2);
    const auto dragCat = drag->entity;
    const auto targetCat = target->entity;
    const int merges = pd().spliceCount;
    sent_.clear();

    Merge(drag, target);
    // At the start: the dragged tile goes, the target hides, the merged cat is in the list and saved.
    EXPECT_THAT(Ids(), ElementsAre(LanternEvent::removeItemBox, LanternEvent::FulfilTask));
    ASSERT_EQ(Of(LanternEvent::removeItemBox).size(), 1u);
    ASSERT_EQ(removed_.size(), 1u);
    EXPECT_EQ(removed_[0], drag);
    EXPECT_EQ(*Of(LanternEvent::FulfilTask)[0]->GetItemAs<MoneySystem::TaskType>("TaskType"),
              MoneySystem::TaskType::compound);
    EXPECT_TRUE(ds().isCompound());
    EXPECT_FALSE(target->Owner().ActiveSelf());
    ASSERT_EQ(pd().entityList.size(), 2u);
    const auto merged = pd().entityList.back();
    EXPECT_EQ(merged->level, 4);
    EXPECT_EQ(merged->gridId, targetCat->gridId);
    EXPECT_EQ(std::count(pd().entityList.begin(), pd().entityList.end(), dragCat), 0);
    EXPECT_EQ(std::count(pd().entityList.begin(), pd().entityList.end(), targetCat), 0);
    EXPECT_EQ(pd().spliceCount, merges + 1);
    EXPECT_EQ(pd().leve, 4);
    EXPECT_TRUE(ds().every());
    const auto levelEvents = java.Events("猫咪最大等级");
    ASSERT_EQ(levelEvents.size(), 1u);
    ASSERT_NE(levelEvents[0].Param("猫咪最大等级"), nullptr);
    EXPECT_EQ(*levelEvents[0].Param("猫咪最大等级"), "4");
    auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->entityList.size(), 2u);
    EXPECT_EQ(saved->leve, 4);

    // At the effect's end: 111 (new level; the main screen answers it with 129, 131, 138), 132
    // (level-4 flag), 107 target, 102.
    sent_.clear();
    removed_.clear();
    Step(2);
    EXPECT_THAT(Ids(), ElementsAre(LanternEvent::MaxUpgrade, LanternEvent::ISBubble, LanternEvent::ISPopupRed,
                                   LanternEvent::UpdateImageMask, LanternEvent::ISPopupRedCatLevel,
                                   LanternEvent::removeItemBox, LanternEvent::Upgrade));
    EXPECT_EQ(*Of(LanternEvent::MaxUpgrade)[0]->GetItemAs<std::shared_ptr<Entity>>("UnlockEntity"), merged);
    ASSERT_EQ(removed_.size(), 1u);
    EXPECT_EQ(removed_[0], target);
    const Notification& up = *Of(LanternEvent::Upgrade)[0];
    EXPECT_EQ(*up.GetItemAs<std::shared_ptr<Entity>>("newEntity"), merged);
    EXPECT_EQ(up.GetInt("count"), merges + 1);
    EXPECT_EQ(up.GetInt("exhibitionCatChange"), 0);
    EXPECT_FALSE(ds().isCompound());
    EXPECT_FALSE(ds().IsUpCat());
    // Highest level 4 is below the bonus pop-up's level.
    EXPECT_FALSE(PanelOpen(EnumUI::PopupCatPanel));
}

TEST_F(CoreRulesTest, MergeOnTheLaidOutGridLeavesOneTileOfTheNextLevelInTheTargetCell) {
    Player(3, {2, 1, 2});
    ASSERT_NE(Effect(), nullptr);
    ItemBox* drag = TileIn(0);
    ItemBox* target = TileIn(2);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(target, nullptr);
    Merge(drag, target);
    Step(2);
    EXPECT_EQ(TileIn(0), nullptr);
    ItemBox* merged = TileIn(2);
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(merged->entity, nullptr);
    EXPECT_EQ(merged->entity->level, 3);
    EXPECT_EQ(merged->entity, pd().entityList.back());
    EXPECT_TRUE(merged->Owner().ActiveInHierarchy());
    EXPECT_FALSE(ds().isCompound());
}

TEST_F(CoreRulesTest, TutorialMergesReportTheirStepAndNeverRaiseTheLevel) {
    const std::pair<int, int> cases[] = {{0, 2}, {1, 7}, {2, 8}};
    for (auto [firstLogin, step] : cases) {
        SCOPED_TRACE("firstLogin " + std::to_string(firstLogin));
        Player(1, {1, 1}, firstLogin);
        sent_.clear();
        log().Clear();
        Merge(Tile(0), Tile(1));
        Step(2); // the merge effect's end
        auto guide = Of(LanternEvent::GuidanceCallback);
        ASSERT_EQ(guide.size(), 1u);
        EXPECT_EQ(guide[0]->GetInt("GuiTY"), step);
        EXPECT_EQ(Ids().at(0), LanternEvent::GuidanceCallback); // before anything else
        EXPECT_EQ(pd().leve, 1);
        EXPECT_TRUE(Of(LanternEvent::MaxUpgrade).empty());
        EXPECT_FALSE(log().Contains("猫咪最大等级"));
        ASSERT_EQ(Of(LanternEvent::Upgrade).size(), 1u);
        EXPECT_EQ((*Of(LanternEvent::Upgrade)[0]->GetItemAs<std::shared_ptr<Entity>>("newEntity"))->level, 2);
    }
    // The hook runs whatever the outcome: a refused merge reports the step too.
    Player(1, {1}, 0);
    sent_.clear();
    Merge(Tile(0), nullptr);
    ASSERT_EQ(Of(LanternEvent::GuidanceCallback).size(), 1u);
    EXPECT_TRUE(Of(LanternEvent::removeItemBox).empty());
}

TEST_F(CoreRulesTest, RefusedMergesChangeNothing) {
    struct Case {
        const char* name;
        int dragLevel, targetLevel;
        bool withTarget;
        const char* tip;
    };
    const Case cases[] = {{"top level", 30, 30, true, "已经是最高等级不能再合成"},
                          {"different levels", 3, 4, true, nullptr},
                          {"no target", 3, 3, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player(30, {c.dragLevel, c.targetLevel});
        ItemBox* drag = Tile(0);
        ItemBox* target = Tile(1);
        const auto before = pd().entityList;
        sent_.clear();
        Merge(drag, c.withTarget ? target : nullptr);
        std::vector<int> expected;
        if (c.tip) expected.push_back(LanternEvent::ShowTips);
        EXPECT_EQ(Ids(), expected);
        if (c.tip) {
            EXPECT_EQ(Of(LanternEvent::ShowTips)[0]->GetString("Tips"), c.tip);
        }
        EXPECT_EQ(pd().entityList, before);
        EXPECT_FALSE(ds().isCompound());
        EXPECT_TRUE(target->Owner().ActiveSelf());
    }
}

TEST_F(CoreRulesTest, MergingTheWalkingCatMovesTheWalkToTheMergedCat) {
    for (bool walkerDragged : {true, false}) {
        SCOPED_TRACE(walkerDragged ? "walking cat dragged" : "walking cat is the target");
        Player(6, {2, 2});
        ItemBox* drag = Tile(0);
        ItemBox* target = Tile(1);
        ItemBox* walker = walkerDragged ? drag : target;
        walker->catCondition = true;
        pd().exhibitionCat = walker->entity;
        sent_.clear();
        Merge(drag, target);
        Step(2); // the merge effect's end
        const auto merged = pd().entityList.back();
        EXPECT_EQ(merged->level, 3);
        EXPECT_EQ(pd().exhibitionCat, merged);
        ASSERT_EQ(Of(LanternEvent::Upgrade).size(), 1u);
        EXPECT_EQ(Of(LanternEvent::Upgrade)[0]->GetInt("exhibitionCatChange"), 1);
        auto saved = Saved();
        ASSERT_NE(saved, nullptr);
        ASSERT_NE(saved->exhibitionCat, nullptr);
        EXPECT_EQ(saved->exhibitionCat->level, 3);
    }
}

TEST_F(CoreRulesTest, LevelFourFlagLastsUntilAMergeFindsTwoLevelFourCats) {
    Player(3, {3, 3, 1, 1});
    ASSERT_NE(Effect(), nullptr);
    auto indexOf = [this](int level) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < pd().entityList.size(); ++i)
            if (pd().entityList[i]->level == level) at.push_back(i);
        return at;
    };
    // Reaching 4 for the first time switches the flag on; its end sends 132.
    MergeToEnd(0, 1);
    EXPECT_TRUE(ds().every());
    EXPECT_EQ(Of(LanternEvent::ISPopupRedCatLevel).size(), 1u);
    // A later merge of other cats ends with 132 too while the flag stays on.
    sent_.clear();
    auto ones = indexOf(1);
    ASSERT_EQ(ones.size(), 2u);
    MergeToEnd(ones[0], ones[1]);
    EXPECT_TRUE(ds().every());
    EXPECT_EQ(Of(LanternEvent::ISPopupRedCatLevel).size(), 1u);
    // A second level-4 cat is granted; merging the two finds both still in the list: the flag goes.
    Notification grant(LanternEvent::AddBoxCat);
    auto granted = game_->storeService()->GetEntity(4);
    granted->gridId = 9;
    grant.SetItem("catData", granted);
    grant.Send();
    sent_.clear();
    auto fours = indexOf(4);
    ASSERT_EQ(fours.size(), 2u);
    MergeToEnd(fours[0], fours[1]);
    EXPECT_FALSE(ds().every());
    EXPECT_TRUE(Of(LanternEvent::ISPopupRedCatLevel).empty());
    EXPECT_EQ(Of(LanternEvent::Upgrade).size(), 1u);
    EXPECT_EQ(pd().leve, 5);
}

TEST_F(CoreRulesTest, BonusCatPopupAtLevelFiveOnAnEightPercentDraw) {
    struct Case {
        float draw; // the first weighted draw over 0..100; below 8 picks the pop-up
        bool opens;
    };
    const Case cases[] = {{0, true}, {7.99f, true}, {8, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("draw " + std::to_string(c.draw));
        UIManager::Instance().CloseUI(static_cast<int>(EnumUI::PopupCatPanel), true);
        Player(5, {2, 2});
        random_->nextFloat = c.draw;
        random_->intRanges.clear();
        Merge(Tile(0), Tile(1));
        Step(2); // the merge effect's end
        EXPECT_EQ(PanelOpen(EnumUI::PopupCatPanel), c.opens);
        if (c.opens) {
            EXPECT_THAT(random_->intRanges, ElementsAre(std::make_pair(3, 7))); // 3 to 6
        }
    }
    // Below level 5 no draw happens at all.
    UIManager::Instance().CloseUI(static_cast<int>(EnumUI::PopupCatPanel), true);
    Player(4, {1, 1});
    random_->nextFloat = 0;
    Merge(Tile(0), Tile(1));
    Step(2);
    EXPECT_FALSE(PanelOpen(EnumUI::PopupCatPanel));
}

TEST_F(CoreRulesTest, MergeWithoutAnEffectEndsAtOnceWithAWarning) {
    Player(3, {2, 2});
    // The screen's merge effect is gone.
    ASSERT_NE(Effect(), nullptr);
    rt().GetScene().Destroy(&Effect()->Owner());
    Parlor::MainPanelBase::blendCatAnim.Reset();
    Merge(Tile(0), Tile(1));
    EXPECT_TRUE(log().Contains("no merge effect", engine::LogType::Warning));
    EXPECT_FALSE(ds().isCompound());
    EXPECT_EQ(Of(LanternEvent::Upgrade).size(), 1u);
    EXPECT_EQ(Of(LanternEvent::removeItemBox).size(), 2u);
}

TEST_F(CoreRulesTest, WeightedPickAndSpendMoney) {
    struct Case {
        std::vector<int> weights;
        float draw;
        int index;
    };
    const Case cases[] = {{{8, 92}, 7.9f, 0}, {{8, 92}, 8, 1}, {{1, 1, 1}, 0.5f, 0},
                          {{1, 1, 1}, 1, 2},  {{5}, 100, 0},   {{}, 0, 0}};
    for (const Case& c : cases) {
        random_->nextFloat = c.draw;
        EXPECT_EQ(Parlor::DataService::random2(c.weights), c.index) << "draw " << c.draw;
    }

    pd().property[0] = 10;
    EXPECT_FALSE(ds().SpendMoney(-11));
    EXPECT_EQ(pd().property[0], 10);
    EXPECT_TRUE(ds().SpendMoney(-10));
    EXPECT_EQ(pd().property[0], 0);
    EXPECT_TRUE(ds().SpendMoney(7));
    EXPECT_EQ(Saved()->property.at(0), 7);
}

} // namespace
