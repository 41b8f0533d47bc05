// The merge grid on the game's start scene: cell numbering, tiles of the saved cats, moves, new cats,
// merges, removals, the floating "+1" and the merge-level awards with the savings-pot deposit.
#include "game/GameSceneFixture.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "framework/data/Utility.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/Grid.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/grid/catAnimation.h"
#include "game/rules/DataService.h"
#include "game/rules/StoreService.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <gtest/gtest.h>

#include <any>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Parlor::Entity;
using Parlor::GridMgr;
using Parlor::ItemBox;

namespace {

// Has to match the scene: the helpers look up Panel/Cell0 to Panel/Cell13 by name.
constexpr int kCells = 14;

// A game client that answers in the server's place with queued replies (failure once they run out) and
// records what it was asked.
class ScriptedGameNet : public QM::GameNet {
    ENGINE_COMPONENT(ScriptedGameNet)

  public:
    struct Reply {
        bool success = false;
        std::shared_ptr<QM::GameData> data;
    };
    // Used from the front, one per request of either kind, so a test queues them in call order:
    // the state reply first, then the claim reply.
    std::deque<Reply> replies;
    std::vector<std::string> calls;
    // One entry per award request; it is empty when the request had no extension data or left the
    // field unset.
    std::vector<std::optional<std::string>> addYuanbao;

    void FetchGameInfo(const std::string& gameCode, FetchGameComplete done) override {
        calls.push_back("info " + gameCode);
        Answer(done);
    }
    void FetchGameAward(const std::string& gameCode, FetchGameComplete done,
                        std::shared_ptr<QM::GameServerRequestExtends> extends) override {
        calls.push_back("award " + gameCode);
        addYuanbao.push_back(extends ? extends->addYuanbao : std::nullopt);
        Answer(done);
    }

  private:
    // Answers inside the request itself. A whole deposit, from the state query to the claim and
    // its message, has therefore finished when Awards() returns, and no test has to step frames
    // for it.
    void Answer(const FetchGameComplete& done) {
        Reply r;
        if (!replies.empty()) {
            // The reply is taken off the queue before `done` runs, because `done` can send the
            // next request and re-enter this method. Popping afterwards would serve the same reply
            // twice.
            r = replies.front();
            replies.pop_front();
        }
        done(r.success, std::string(r.success ? "0" : "1"), std::string(), r.data);
    }
};

// An award of a merge reply: kind, currency and amount (the other members at their defaults).
QM::GameAward Award(int type, std::string currency, float amount) {
    QM::GameAward award;
    award.awardType = type;
    award.currency = std::move(currency);
    award.amount = amount;
    return award;
}

// The amounts are strings, as in the reply data, which lets a test pass text that is no whole
// number, such as "7.5" or "many".
std::shared_ptr<QM::GameData> MoneyBox(std::string ingots, std::string gold = "0") {
    auto data = std::make_shared<QM::GameData>();
    data->extensions = std::make_shared<QM::GameExtends>();
    data->extensions->gameMoneyBox = std::make_shared<QM::GameMoneyBox>();
    data->extensions->gameMoneyBox->haveYuanbao = std::move(ingots);
    data->extensions->gameMoneyBox->haveGold = std::move(gold);
    return data;
}

// Runs the grid inside the started game, with the save record as its input. SaveCat() only writes
// to that record; the tiles appear when OpenMainScreen() builds the grid from it, so tests save
// their cats first. After that they drive the grid through messages, as the game does, and read
// the result from the cells, the record, the log and the messages counted by Watch().
class GridTest : public testing_support::GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        game = &StartGame();
        grid = game->gridMgr();
        record = game->dataService()->playerData();
        // Cats that a started game may already hold would occupy cells and shift the expected
        // numbers, so each test begins with an empty record.
        record->entityList.clear();
        record->exhibitionCat = nullptr;
    }
    void TearDown() override {
        // The static instance can still point at a client that lives in the scene, so it is
        // cleared before the base class tears the game down.
        QM::GameNet::Instance.Reset(nullptr);
        GameSceneFixture::TearDown();
    }

    // A catalogue cat of `level` saved in `cell`.
    std::shared_ptr<Entity> SaveCat(int level, int cell) {
        std::shared_ptr<Entity> cat = game->storeService()->GetEntity(level);
        // Throws because gtest's fatal assertions work only in functions returning void, and a
        // null cat would crash the next line.
        if (!cat) throw std::runtime_error("no catalogue cat of that level");
        cat->gridId = cell;
        // Record and caller share one object, so a test can read the cell number the grid writes
        // through the pointer it was given.
        record->entityList.push_back(cat);
        return cat;
    }
    // `i` is the number in the object's name. It equals gridId only while all cells are active.
    engine::SceneObject* Cell(int i) { return screen->Find("Panel/Cell" + std::to_string(i)); }
    Grid* CellGrid(int i) { return Cell(i)->Get<Grid>(); }
    // The cells are visited in ascending order, so the expected lists have to be sorted.
    std::vector<int> Occupied() {
        std::vector<int> out;
        for (int i = 0; i < kCells; ++i)
            if (CellGrid(i)->occupy) out.push_back(i);
        return out;
    }
    // Counts the messages of `id` sent from now on and keeps the last one.
    void Watch(int id) {
        // Each call adds a further handler, so watching the same id twice would count its messages
        // double. Called after OpenMainScreen(), it leaves out what the opening itself sends.
        MessageDispacher::Instance().AddNotification(
            id, DelMessageHandle::Bind(nullptr, [this, id](Notification& n) {
                ++sent[id];
                // Unlike operator[], insert_or_assign does not need a default constructor for
                // Notification.
                last.insert_or_assign(id, n);
            }));
    }
    // The key depends on the message: removeItemBox carries its tile as "removeItem", container as
    // "dragItem".
    void SendTile(int id, const char* key, ItemBox* tile) {
        Notification n(id);
        n.SetItem(key, engine::Ref<ItemBox>(tile));
        n.Send();
    }
    void Place(ItemBox* tile, int cell) {
        Notification n(LanternEvent::placement);
        n.SetItem("dragItem", engine::Ref<ItemBox>(tile));
        n.SetItem("grid", engine::Ref<Grid>(CellGrid(cell)));
        n.Send();
    }
    void Awards(std::vector<QM::GameAward> awards) {
        Notification n(LanternEvent::CompositionAward);
        n.SetItem("CompositionAward", std::move(awards));
        n.Send();
    }
    // Adding the component is enough to make it GameNet's current instance; the first award test
    // asserts this.
    ScriptedGameNet* InstallGameNet() {
        engine::SceneObject* o = rt().GetScene().CreateObject("Net");
        return o->Add<ScriptedGameNet>();
    }
    // Matches part of a message, so "RewardCollectMgr Play" counts awards of all kinds and adding
    // the kind and amount narrows it.
    std::size_t LogCount(const std::string& text) {
        std::size_t k = 0;
        for (const auto& e : log().Entries())
            if (e.message.find(text) != std::string::npos) ++k;
        return k;
    }
    // The "+1" objects of the pool that are showing.
    std::vector<engine::SceneObject*> ShowingProfits() {
        std::vector<engine::SceneObject*> out;
        for (const auto& ref : grid->pool)
            if (ref && ref->ActiveSelf()) out.push_back(ref.Get());
        return out;
    }

    Parlor::Game* game = nullptr;
    GridMgr* grid = nullptr;
    std::shared_ptr<Parlor::PlayerData> record;
    std::map<int, int> sent;
    // Read with at(), which throws if no message of that id has arrived, so tests check `sent`
    // first.
    std::map<int, Notification> last;
};

TEST_F(GridTest, CellsAreNumberedInHierarchyOrderAndSavedCatsGetTilesInTheirCells) {
    auto cat3 = SaveCat(1, 3);
    auto cat7 = SaveCat(2, 7);
    OpenMainScreen();

    ASSERT_EQ(grid->gridsList.size(), static_cast<std::size_t>(kCells));
    for (int i = 0; i < kCells; ++i) {
        EXPECT_EQ(grid->gridsList[i].Get(), CellGrid(i)) << i;
        EXPECT_EQ(CellGrid(i)->gridId, i);
    }
    EXPECT_EQ(Occupied(), (std::vector<int>{3, 7}));
    for (int i = 0; i < kCells; ++i) {
        if (i != 3 && i != 7) {
            EXPECT_EQ(Cell(i)->ChildCount(), 0u) << i;
        }
    }
    ASSERT_NE(TileIn(3), nullptr);
    ASSERT_NE(TileIn(7), nullptr);
    // Compares pointers: the tile holds the record's own cat and not a copy, so a change of cell
    // reaches the save data.
    EXPECT_EQ(TileIn(3)->entity, cat3);
    EXPECT_EQ(TileIn(7)->entity, cat7);
    EXPECT_EQ(grid->ItemBoxList.size(), 2u);
    EXPECT_EQ(grid->GetGrid(), CellGrid(0));
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
}

TEST_F(GridTest, InactiveCellsAreNotNumbered) {
    OpenMainScreen();
    Cell(0)->SetActive(false);
    // Numbers the cells a second time. The expected 13 entries also show that the list is rebuilt;
    // appending would give 14 + 13 = 27.
    grid->InIt(screen->Find("Panel"));
    ASSERT_EQ(grid->gridsList.size(), static_cast<std::size_t>(kCells - 1));
    EXPECT_EQ(grid->gridsList[0].Get(), CellGrid(1));
    EXPECT_EQ(CellGrid(1)->gridId, 0);
}

TEST_F(GridTest, NewCatTakesTheLowestFreeCellAndIsSavedThere) {
    SaveCat(1, 0);
    SaveCat(1, 1);
    SaveCat(1, 3);
    OpenMainScreen();

    // As a purchase does: into the record, 106, save.
    std::shared_ptr<Entity> bought = game->storeService()->GetEntity(1);
    // Cell 0 is already taken, so this number is wrong on purpose; the grid has to replace it with
    // 2, the gap between 1 and 3.
    bought->gridId = 0;
    record->entityList.push_back(bought);
    Notification n(LanternEvent::addNewEntity);
    n.SetItem("newEntity", bought);
    n.Send();
    // Saved only after the message, because the grid sets the cell number while handling it.
    // Saving earlier would store the 0.
    ASSERT_TRUE(game->dataService()->Save());

    EXPECT_EQ(bought->gridId, 2);
    EXPECT_EQ(Occupied(), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_NE(TileIn(2), nullptr);
    EXPECT_EQ(TileIn(2)->entity, bought);
    // Loaded anew from storage, so the check covers what was written and not the record in memory.
    auto saved = Utility::Load<Parlor::PlayerData>(Parlor::DataService::kSaveName);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->entityList.size(), 4u);
    EXPECT_EQ(saved->entityList.back()->gridId, 2);
}

TEST_F(GridTest, FullGridHasNoFreeCell) {
    for (int i = 0; i < kCells; ++i) SaveCat(1, i);
    OpenMainScreen();
    // A full grid gives null, which a caller has to test for before using the cell.
    EXPECT_EQ(grid->GetGrid(), nullptr);
}

TEST_F(GridTest, MoveToAnEmptyCellFreesTheOldCellAndAnnouncesTheMoveOnce) {
    auto cat = SaveCat(4, 5);
    OpenMainScreen();
    ItemBox* tile = TileIn(5);
    ASSERT_NE(tile, nullptr);
    Watch(LanternEvent::gridIdChange);
    // Lifted by the drag, as the tile does.
    tile->Owner().SetParent(screen, true);

    Place(tile, 9);

    EXPECT_EQ(cat->gridId, 9);
    EXPECT_EQ(Occupied(), (std::vector<int>{9}));
    EXPECT_EQ(tile->Owner().Parent(), Cell(9));
    // `parent` is the tile's home cell, kept apart from its scene parent, which is the screen
    // during a drag. It must follow the move, or the tile would still count cell 5 as its home.
    EXPECT_EQ(tile->parent.Get(), Cell(9));
    const engine::Vec3 p = tile->Owner().Transform().LocalPosition();
    // A tile rests 10 units left of its cell's origin, whatever position it was dropped at.
    EXPECT_FLOAT_EQ(p.x, -10);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_EQ(sent[LanternEvent::gridIdChange], 1);
    auto* moved = last.at(LanternEvent::gridIdChange).GetItemAs<std::shared_ptr<Entity>>("entity");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(*moved, cat);
}

TEST_F(GridTest, DropOnAnOccupiedCellPutsTheTileBack) {
    auto cat = SaveCat(4, 5);
    SaveCat(6, 8);
    OpenMainScreen();
    ItemBox* tile = TileIn(5);
    ASSERT_NE(tile, nullptr);
    Watch(LanternEvent::gridIdChange);
    struct Case {
        const char* name;
        int target;
    };
    // The second case runs on what the first one left behind, so it also shows that a tile put
    // back can be lifted again.
    for (Case c : {Case{"own cell", 5}, Case{"cell of another cat", 8}}) {
        SCOPED_TRACE(c.name);
        tile->Owner().SetParent(screen, true);

        Place(tile, c.target);

        EXPECT_EQ(cat->gridId, 5);
        EXPECT_EQ(Occupied(), (std::vector<int>{5, 8}));
        EXPECT_EQ(tile->Owner().Parent(), Cell(5));
        // No move took place, so listeners must not hear of one, even when the tile is dropped on
        // its own cell.
        EXPECT_EQ(sent[LanternEvent::gridIdChange], 0);
    }
}

TEST_F(GridTest, RemovalIgnoresMissingWrongAndDestroyedTiles) {
    SaveCat(3, 4);
    OpenMainScreen();
    ItemBox* tile = TileIn(4);
    ASSERT_NE(tile, nullptr);
    // Taken while the tile is alive; after the destruction it reads as empty, where a raw pointer
    // would dangle.
    engine::Ref<ItemBox> ref(tile);

    Notification missing(LanternEvent::removeItemBox);
    missing.Send();
    Notification wrongType(LanternEvent::removeItemBox);
    // The key is right but the value is an int and not a tile reference, so the grid has to check
    // the type as well as the presence.
    wrongType.SetItem("removeItem", 4);
    wrongType.Send();
    EXPECT_EQ(Occupied(), (std::vector<int>{4}));
    EXPECT_TRUE(ref);

    // Destroyed behind the grid's back: the message finds a dead tile and changes nothing.
    rt().GetScene().Destroy(&tile->Owner());
    // A reference of the right type that never pointed at a tile.
    SendTile(LanternEvent::removeItemBox, "removeItem", nullptr);
    Notification dead(LanternEvent::removeItemBox);
    dead.SetItem("removeItem", ref);
    dead.Send();
    EXPECT_EQ(Occupied(), (std::vector<int>{4}));
    // The dead entry stays in the list, so code that walks ItemBoxList can meet an empty
    // reference.
    EXPECT_EQ(grid->ItemBoxList.size(), 1u);
}

TEST_F(GridTest, GiveAwayFreesTheCellAndDestroysTheTile) {
    SaveCat(3, 4);
    auto kept = SaveCat(3, 6);
    OpenMainScreen();
    // Held as a Ref because the test has to see the tile disappear: it turns false once the object
    // is destroyed.
    engine::Ref<ItemBox> tile(TileIn(4));
    ASSERT_TRUE(tile);

    SendTile(LanternEvent::container, "dragItem", tile.Get());

    EXPECT_FALSE(tile);
    EXPECT_EQ(Occupied(), (std::vector<int>{6}));
    ASSERT_EQ(grid->ItemBoxList.size(), 1u);
    EXPECT_EQ(grid->ItemBoxList[0]->entity, kept);
    // Cell 4 is free again, yet the answer is cell 0, the lowest free one and not the one freed
    // last.
    EXPECT_EQ(grid->GetGrid(), CellGrid(0));
}

TEST_F(GridTest, MergeEndsWithTheDraggedCellFreeAndTheNewTileInTheTargetCell) {
    SaveCat(2, 2);
    SaveCat(2, 6);
    OpenMainScreen();
    engine::Ref<ItemBox> dragged(TileIn(2));
    engine::Ref<ItemBox> target(TileIn(6));
    ASSERT_TRUE(dragged && target);
    dragged->Owner().SetParent(screen, true);

    // The core rules' order: the dragged tile at the start, the target at the effect's end, then 102.
    SendTile(LanternEvent::removeItemBox, "removeItem", dragged.Get());
    // The dragged tile's home cell is freed although the tile itself hangs under the screen at
    // this point.
    EXPECT_EQ(Occupied(), (std::vector<int>{6}));
    SendTile(LanternEvent::removeItemBox, "removeItem", target.Get());
    EXPECT_EQ(Occupied(), std::vector<int>{});
    std::shared_ptr<Entity> merged = game->storeService()->GetEntity(3);
    // The merged cat takes over the target's cell, which must already have been freed by the
    // second removal.
    merged->gridId = 6;
    Notification up(LanternEvent::Upgrade);
    up.SetItem("newEntity", merged);
    up.SetInt("exhibitionCatChange", 0);
    up.Send();

    EXPECT_FALSE(dragged);
    EXPECT_FALSE(target);
    EXPECT_EQ(Occupied(), (std::vector<int>{6}));
    ASSERT_NE(TileIn(6), nullptr);
    EXPECT_EQ(TileIn(6)->entity, merged);
    // The grid remembers the tile of the latest merge; it is the one the award message that
    // follows refers to.
    EXPECT_EQ(grid->CompositionItemBox.Get(), TileIn(6));
    ASSERT_EQ(grid->ItemBoxList.size(), 1u);
    EXPECT_EQ(grid->ItemBoxList[0].Get(), TileIn(6));
    EXPECT_EQ(Cell(2)->ChildCount(), 0u);
}

TEST_F(GridTest, MergeOfTheWalkingCatReloadsTheWalkingModel) {
    struct Case {
        int change;
        bool withWalkingCat;
        std::size_t reloads;
    };
    OpenMainScreen();
    auto* walking = screen->Find("catAnimation")->Add<Parlor::catAnimation>();
    walking->catTrans = screen->Find("catAnimation");
    // A model is shown and the save record has a walking cat: a reload sends the new model (139).
    game->dataService()->playerData()->exhibitionCat = game->storeService()->GetEntity(2);
    ASSERT_NE(walking->LoadCat(game->dataService()->playerData()->exhibitionCat->icon), nullptr);
    Watch(LanternEvent::InTheCat);
    int cell = 0;
    // A reload needs both the change flag and a walking cat on screen; the last two cases each
    // take one of them away.
    for (Case c : {Case{1, true, 1}, Case{0, true, 0}, Case{1, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "change " << c.change << " walking " << c.withWalkingCat);
        // This pointer is static and outlives the test. The last case sets it to null, so keep a
        // case without a walking cat at the end.
        Parlor::MainPanelBase::catObj = c.withWalkingCat ? walking : nullptr;
        sent[LanternEvent::InTheCat] = 0;
        std::shared_ptr<Entity> merged = game->storeService()->GetEntity(3);
        // Each merged cat gets a cell of its own, 0, 1 and 2, as the earlier tiles stay on the
        // grid.
        merged->gridId = cell++;
        Notification up(LanternEvent::Upgrade);
        up.SetItem("newEntity", merged);
        up.SetInt("exhibitionCatChange", c.change);
        up.Send();
        EXPECT_EQ(static_cast<std::size_t>(sent[LanternEvent::InTheCat]), c.reloads);
        EXPECT_NE(TileIn(merged->gridId), nullptr);
    }
}

TEST_F(GridTest, MergeAwardsFlyAndAnIngotAwardStartsOneSavingsPotDeposit) {
    OpenMainScreen();
    // A client that answers failure: no claim follows.
    ScriptedGameNet* net = InstallGameNet();
    ASSERT_EQ(QM::GameNet::Instance.Get(), net);
    log().Clear();

    Awards({Award(3, "元宝", 2), Award(0, "红包币", 0.5f)});

    EXPECT_EQ(LogCount("RewardCollectMgr Play 3 2"), 1u);
    EXPECT_EQ(LogCount("RewardCollectMgr Play 0 0.5"), 1u);
    EXPECT_EQ(LogCount("RewardCollectMgr Play"), 2u);
    // Only the award of kind 3 asks for the pot, so two awards lead to one request. With no reply
    // queued it fails, and the claim is never sent.
    EXPECT_EQ(net->calls, (std::vector<std::string>{"info GameMoneyBox"}));
}

TEST_F(GridTest, MergeAwardsWithoutAClientOrWithAWrongPayload) {
    OpenMainScreen();
    log().Clear();
    Awards({Award(3, "", 1234.5f)});
    EXPECT_EQ(LogCount("RewardCollectMgr Play 3 1234.5"), 1u);
    // Without a client the deposit is left out silently, while the award itself still flies.
    EXPECT_EQ(LogCount("GameNet"), 0u);

    log().Clear();
    Notification wrong(LanternEvent::CompositionAward);
    // A string in place of the award list must be ignored just like a message with no payload at
    // all.
    wrong.SetItem("CompositionAward", std::string("3"));
    wrong.Send();
    Notification none(LanternEvent::CompositionAward);
    none.Send();
    EXPECT_EQ(LogCount("RewardCollectMgr Play"), 0u);
}

TEST_F(GridTest, MergeAwardsStillFlyWhenTheMergedTileIsGone) {
    OpenMainScreen();
    std::shared_ptr<Entity> merged = game->storeService()->GetEntity(3);
    merged->gridId = 4;
    Notification up(LanternEvent::Upgrade);
    up.SetItem("newEntity", merged);
    up.Send();
    ASSERT_NE(TileIn(4), nullptr);
    // Giving the tile away destroys it, which empties the grid's reference to the latest merge
    // before the awards arrive.
    SendTile(LanternEvent::container, "dragItem", TileIn(4));
    ASSERT_FALSE(grid->CompositionItemBox);
    log().Clear();

    Awards({Award(12, "", 12)});
    EXPECT_EQ(LogCount("RewardCollectMgr Play 12 12"), 1u);
}

TEST_F(GridTest, SavingsPotDepositClaimsOneIngotAndAnnouncesTheNewAmounts) {
    OpenMainScreen();
    ScriptedGameNet* net = InstallGameNet();
    // The first reply answers the state query, the second the claim, so the two sets of amounts
    // can be told apart below.
    net->replies.push_back({true, MoneyBox("7", "90")});
    net->replies.push_back({true, MoneyBox("8", "120")});
    Watch(LanternEvent::TodayEarnings);
    log().Clear();

    Awards({Award(3, "", 1)});

    EXPECT_EQ(net->calls, (std::vector<std::string>{"info GameMoneyBox", "award GameMoneyBox"}));
    ASSERT_EQ(net->addYuanbao.size(), 1u);
    EXPECT_EQ(net->addYuanbao[0], std::optional<std::string>("1"));
    // Keeps the 7 of the state reply; the 8 after the claim travels only in the message.
    EXPECT_EQ(grid->haveYuanbaoCount, 7);
    // The deposit flies as an award of its own, kind 5, besides the kind 3 award that triggered
    // it.
    EXPECT_EQ(LogCount("RewardCollectMgr Play 5 1"), 1u);
    ASSERT_EQ(sent[LanternEvent::TodayEarnings], 1);
    const Notification& n = last.at(LanternEvent::TodayEarnings);
    EXPECT_EQ(n.GetInt("haveGoldCount"), 120);
    EXPECT_EQ(n.GetInt("haveYuanbaoCount"), 8);
}

TEST_F(GridTest, SavingsPotDepositStopsAtAFailedOrUnreadableAnswer) {
    struct Case {
        const char* name;
        std::vector<ScriptedGameNet::Reply> replies;
        std::vector<std::string> calls;
    };
    // `calls` shows where each deposit stops: a bad state reply allows no claim, a bad claim reply
    // comes after both requests. The failing replies still carry readable amounts, so the success
    // flag alone has to stop the deposit.
    const std::vector<Case> cases = {
        {"state fails", {{false, MoneyBox("7")}}, {"info GameMoneyBox"}},
        {"state without data", {{true, nullptr}}, {"info GameMoneyBox"}},
        {"state without the pot", {{true, std::make_shared<QM::GameData>()}}, {"info GameMoneyBox"}},
        {"state not a whole number", {{true, MoneyBox("7.5")}}, {"info GameMoneyBox"}},
        {"claim fails",
         {{true, MoneyBox("7")}, {false, MoneyBox("8")}},
         {"info GameMoneyBox", "award GameMoneyBox"}},
        {"claim gold unreadable",
         {{true, MoneyBox("7")}, {true, MoneyBox("8", "many")}},
         {"info GameMoneyBox", "award GameMoneyBox"}},
    };
    OpenMainScreen();
    // Registered once, outside the loop, since a handler per case would multiply the counts.
    Watch(LanternEvent::TodayEarnings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGameNet* net = InstallGameNet();
        for (const auto& r : c.replies) net->replies.push_back(r);
        sent.clear();
        log().Clear();

        Awards({Award(3, "", 1)});

        EXPECT_EQ(net->calls, c.calls);
        EXPECT_EQ(sent[LanternEvent::TodayEarnings], 0);
        // Narrowed to kind 5, because the merge award itself is logged as kind 3.
        EXPECT_EQ(LogCount("RewardCollectMgr Play 5"), 0u);
        // Every case installs a new client with its own queue and call list, so the old one is
        // removed first.
        rt().GetScene().Destroy(&net->Owner());
    }
}

TEST_F(GridTest, ProfitsShowOnePlusOnePerCycleFromAPoolThatIsReused) {
    SaveCat(1, 2);
    SaveCat(1, 11);
    OpenMainScreen();
    // Only the messages of this test: the tiles' own cycles are far from their end.
    Watch(LanternEvent::UpdataBalance);
    // The message names only the cat; the grid has to find the cell from it.
    auto profit = [&](int cell) {
        Notification n(LanternEvent::Profits);
        n.SetItem("Entity", TileIn(cell)->entity);
        n.Send();
    };

    profit(2);
    profit(11);
    std::vector<engine::SceneObject*> showing = ShowingProfits();
    ASSERT_EQ(showing.size(), 2u);
    ASSERT_NE(showing[0], showing[1]);
    const int cells[] = {2, 11};
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject* fx = showing[i];
        // The effect hangs under the screen and not under its cell, which is why the positions
        // below are compared in world space.
        EXPECT_EQ(fx->Parent(), screen);
        engine::Text* text = fx->GetInChildren<engine::Text>(true);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "+1");
        const engine::Vec3 at = fx->Transform().Position();
        const engine::Vec3 cell = Cell(cells[i])->Transform().Position();
        EXPECT_NEAR(at.x, cell.x, 1e-3);
        EXPECT_NEAR(at.y, cell.y, 1e-3);
        EXPECT_FLOAT_EQ(fx->Transform().LocalScale().x, 0);
    }
    const float startY = showing[0]->Transform().Position().y;
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);

    // At 0.5 s the "+1" has grown to full size but has not finished, so the balance message is
    // still outstanding. It comes by 1.1 s, once for each cat.
    Step(0.5);
    EXPECT_EQ(sent[LanternEvent::UpdataBalance], 0);
    EXPECT_NEAR(showing[0]->Transform().LocalScale().x, 1, 1e-4);
    Step(0.6);
    EXPECT_EQ(sent[LanternEvent::UpdataBalance], 2);
    EXPECT_TRUE(ShowingProfits().empty());
    // Hiding leaves the object where its rise of 10 units ended, so the next use has to set
    // position and scale afresh.
    EXPECT_NEAR(showing[0]->Transform().Position().y, startY + 10, 1e-3);

    profit(11);
    // Still two objects: the third "+1" takes the first hidden one, which served cell 2 before,
    // and creates nothing new.
    ASSERT_EQ(grid->pool.size(), 2u);
    ASSERT_EQ(ShowingProfits().size(), 1u);
    EXPECT_EQ(ShowingProfits()[0], showing[0]);
    // The earlier run left the scale at 1, so 0 shows that reuse resets it.
    EXPECT_FLOAT_EQ(showing[0]->Transform().LocalScale().x, 0);
}

} // namespace
