// The cat tiles on the real main screen: what a drop means, the walking
// cat, drags during a merge, the production cycle and putting a tile back.
#include "game/GameSceneFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/io/PropertyReader.h"
#include "engine/io/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/input/InputDriver.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/UIPanel.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/Grid.h"
#include "game/grid/GridMgr.h"
#include "game/grid/ItemBox.h"
#include "game/money/GameBubble__Timing.h"
#include "game/money/MoneySystem.h"
#include "game/rules/DataService.h"
#include "support/PointerHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using Parlor::ItemBox;

namespace {

// Stands in for the give-away dialog so that the arguments it was opened with can be checked.
class RecordingPanel : public UIPanel {
    ENGINE_COMPONENT(RecordingPanel)
  public:
    // Static because the tests don't hold the panel that UIManager creates. It therefore outlives
    // each test and has to be cleared by the fixture.
    static inline std::vector<ObjectArgs> opened;
    void OnLoadData(const ObjectArgs& args) override { opened.push_back(args); }
};

// One message seen on the bus, with the payload values the tiles send (tiles by identity: an earlier
// handler of the same message may have destroyed the tile).
struct Seen {
    // Zero in an address field means that the message carried no such object, as no live object
    // has that address.
    int id = 0;
    std::uintptr_t dragItem = 0, gridItem = 0, catData = 0, grid = 0;
    std::shared_ptr<Parlor::Entity> entity;
    std::string tips;
};

// Integers can still be compared after the object is gone, without touching its memory.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The tile's identity, which stays valid after the tile is destroyed.
std::uintptr_t Identity(const engine::Ref<ItemBox>& ref) { return Address(ref.Identity()); }
// Gives 0 when the message holds no tile reference under the key, which keeps one handler usable
// for messages with different payloads.
std::uintptr_t TileAt(Notification& n, const char* key) {
    const auto* ref = n.GetItemAs<engine::Ref<ItemBox>>(key);
    return ref ? Identity(*ref) : 0;
}

// Runs the tiles on the real main screen and judges a drop by the messages it sends and the state
// it leaves. A test normally calls Begin, adds cats with AddCat, lets the pop-in finish, drags
// with DragTileTo and then reads `seen` through SeenOf and DropMessages. Tests that need saved
// cats before the screen opens skip Begin and fill the record themselves, so they have no bus
// recording.
class TileTest : public testing_support::GameSceneFixture {
  protected:
    // MoneySystem and the recorded panel arguments are static state, so both are emptied before
    // and after each test to keep one test's models and dialogs out of the next.
    void SetUp() override {
        GameSceneFixture::SetUp();
        MoneySystem::MoneySystem::instance().Clear();
        RecordingPanel::opened.clear();
    }
    void TearDown() override {
        MoneySystem::MoneySystem::instance().Clear();
        RecordingPanel::opened.clear();
        GameSceneFixture::TearDown();
    }

    // The game started with an empty grid, the main screen laid out and the bus watched.
    void Begin() {
        // The order matters: the record is emptied before the screen opens so that no saved cat
        // gets a tile, and the bus is watched last so that start-up messages don't end up in
        // `seen`.
        Parlor::Game& game = Start();
        data = game.dataService();
        data->playerData()->entityList.clear();
        data->playerData()->exhibitionCat = nullptr;
        OpenMainScreen();
        StepFrames(1);
        // The dialogs the screen's start-up opened (the task panel among them) are not the tests' concern.
        RecordingPanel::opened.clear();
        Watch();
    }

    // The game started; the give-away dialog is the recording stand-in.
    Parlor::Game& Start() {
        Parlor::Game& game = StartGame();
        registry = engine::ComponentRegistry::Global();
        registry.Register<RecordingPanel>("UIPanel", [](RecordingPanel& c, const engine::PropertyReader& p) {
            // The layer index is still read from the template, with the panel's own value as the
            // fallback.
            c.layerIndex = p.Int("layerIndex", c.layerIndex);
        });
        rt().GetResources().SetRegistry(registry);
        return game;
    }

    void Watch() {
        // The handlers are bound to this scene object rather than to the fixture, which isn't one.
        recorder = rt().GetScene().CreateObject("BusRecorder");
        for (int id : {LanternEvent::compound, LanternEvent::placement, LanternEvent::container,
                       LanternEvent::ShowTips, LanternEvent::StartCatWalk, LanternEvent::Profits}) {
            // One handler per message, because the id is captured by value to label the record.
            // The handlers read every known key and leave the fields a message doesn't carry at
            // their defaults.
            MessageDispacher::Instance().AddNotification(
                id, DelMessageHandle::Bind(recorder, [this, id](Notification& n) {
                    Seen s;
                    s.id = id;
                    s.dragItem = TileAt(n, "dragItem");
                    s.gridItem = TileAt(n, "gridItem");
                    s.catData = TileAt(n, "CatData");
                    if (const auto* g = n.GetItemAs<engine::Ref<Grid>>("grid")) s.grid = Address(g->Get());
                    if (const auto* e = n.GetItemAs<std::shared_ptr<Parlor::Entity>>("Entity")) s.entity = *e;
                    s.tips = n.GetString("Tips");
                    seen.push_back(s);
                }));
        }
    }

    // Level doubles as the id, so two cats of one level also share an id; tests tell them apart by
    // entity pointer or cell. A production cycle lasts 5 s. The cat isn't in the save record until
    // the caller adds it.
    static std::shared_ptr<Parlor::Entity> Cat(int cell, int level) {
        auto cat = std::make_shared<Parlor::Entity>();
        cat->id = level;
        cat->level = level;
        cat->icon = "cat_01";
        cat->gridId = cell;
        cat->profitsTime = 5;
        return cat;
    }

    // A cat of the save record and its tile, made by the grid as a purchase would.
    ItemBox* AddCat(int cell, int level, bool walking = false) {
        auto cat = Cat(cell, level);
        data->playerData()->entityList.push_back(cat);
        // Set before SetGrid, so that the tile already finds its cat to be the walking one when it
        // is created. Both places hold the same entity, not copies.
        if (walking) data->playerData()->exhibitionCat = cat;
        return Game().gridMgr()->SetGrid(cat);
    }

    static Parlor::Game& Game() { return *Parlor::Game::instance(); }
    SceneObject* Cell(int n) { return screen->Find("Panel/Cell" + std::to_string(n)); }
    // Copies the matching records in the order they arrived.
    std::vector<Seen> SeenOf(int id) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.id == id) out.push_back(s);
        return out;
    }
    // Profits messages are left out because tiles send them on their own as time passes, whatever
    // the drop does.
    std::size_t DropMessages() const {
        std::size_t n = 0;
        for (const Seen& s : seen)
            if (s.id != LanternEvent::Profits) ++n;
        return n;
    }

    // Maps a point in the object's local space to the screen. Layouts are refreshed first, since a
    // stale layout would give a point where the object no longer is. An object without an
    // enclosing canvas is projected with a null camera.
    Vec2 ScreenPoint(const SceneObject& rect, Vec3 local) {
        rt().Events().RefreshCanvasLayouts();
        const engine::Canvas* canvas = engine::Canvas::Enclosing(rect);
        return engine::Canvas::WorldToScreenPoint(canvas ? canvas->EventCamera() : nullptr,
                                                  rect.Transform().TransformPoint(local));
    }

    // Press on the tile's centre, move in five steps to `end`, release there.
    void DragTileTo(ItemBox& tile, Vec2 end) {
        engine::InputDriver input(rt());
        const Vec2 start = input.CenterOnScreen(tile.Owner());
        input.DownAt(start);
        // For a drag of 100 pixels the moves land at 20, 40, 60, 80 and 100, so the last one is
        // already at the release point.
        for (int i = 1; i <= 5; ++i) input.MoveAt(start + (end - start) * (static_cast<float>(i) / 5.0f));
        input.UpAt(end);
    }

    // Back in `cell` at its resting place, blocking pointer hits again.
    static void ExpectRestingIn(const ItemBox& tile, const SceneObject* cell) {
        // Checks both the scene parent and the tile's own `parent` reference: a lifted tile still
        // has its cell in `parent`, so that one alone would not show that it came back.
        EXPECT_EQ(tile.Owner().Parent(), cell);
        Vec3 p = tile.Owner().Transform().LocalPosition();
        EXPECT_FLOAT_EQ(p.x, -10);
        EXPECT_FLOAT_EQ(p.y, 0);
        EXPECT_EQ(tile.parent.Get(), cell);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(tile.cg.Get(), nullptr);
        EXPECT_TRUE(tile.cg->blocksRaycasts);
    }
    // The value -1 for a missing picture matches neither the normal 1 nor the walking cat's 0.5.
    static float Alpha(const ItemBox& tile) { return tile.catImage ? tile.catImage->color.a : -1; }
    // Claims are counted by their exact log text, so clearing the log also restarts this count.
    std::size_t Claims() {
        std::size_t n = 0;
        for (const auto& entry : log().Entries())
            if (entry.message == "GameBubble__timing claim") ++n;
        return n;
    }

    // A member, so that the copy handed to the resources lasts as long as the test.
    engine::ComponentRegistry registry;
    // Null until Begin or the test itself sets it; AddCat depends on it.
    Parlor::DataService* data = nullptr;
    SceneObject* recorder = nullptr;
    std::vector<Seen> seen;
};

TEST_F(TileTest, TemplateBindsItsPartsAndInitShowsTheCatWithAPopIn) {
    Begin();
    // Drops what start-up logged, so the two counts below cover only the making of the tile.
    log().Clear();
    ItemBox* tile = AddCat(4, 7);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(log().Count(engine::LogType::Error), 0u);
    EXPECT_EQ(log().Count(engine::LogType::Warning), 0u);
    ASSERT_NE(tile->leveText.Get(), nullptr);
    ASSERT_NE(tile->slider.Get(), nullptr);
    ASSERT_NE(tile->catImage.Get(), nullptr);
    EXPECT_EQ(tile->ts.Get(), tile->OwnerPtr());
    EXPECT_EQ(tile->leveText->text, "7");
    ASSERT_NE(tile->catImage->sprite, nullptr);
    EXPECT_EQ(tile->catImage->sprite->path, "cat/cat_01");
    EXPECT_FALSE(tile->catCondition);
    EXPECT_FLOAT_EQ(Alpha(*tile), 1.0f);
    // The whole subtree must be on layer 7, not just the root. Returning true keeps the visit
    // going into the children.
    tile->Owner().VisitSubtree([](const SceneObject& o) {
        EXPECT_EQ(o.Layer(), 7) << o.Path();
        return true;
    });

    // The pop-in grows past full size a little and settles at 1 once its length is over.
    float largest = 0;
    // A frame is 1/60 s, so this covers half a second. The scale is sampled before each step to
    // catch the peak, which the settled value no longer shows.
    for (int i = 0; i < 30; ++i) {
        largest = std::max(largest, tile->Owner().Transform().LocalScale().x);
        StepFrames(1);
    }
    EXPECT_GT(largest, 1.0f);
    EXPECT_FLOAT_EQ(tile->Owner().Transform().LocalScale().x, 1.0f);
    EXPECT_NE(tile->cg.Get(), nullptr);
    ExpectRestingIn(*tile, Cell(4));
}

// Where the dragged tile (level 2, cell 0) is released, and what follows. Cell 5 holds a cat of level 2,
// cell 6 one of level 3, cell 9 is empty.
enum class Target {
    // The cell targets are released on the cell's border and the tile targets on the tile's
    // picture, because the drop sees a different object under the pointer in each case and must
    // reach the same result.
    CellSameLevel,
    CellOtherLevel,
    EmptyCell,
    TileSameLevel,
    TileOtherLevel,
    Recycle,
    // The walking cat is accepted through two different objects: the one found as WalkLayer and
    // the one named catAnimation.
    WalkLayer,
    WalkingCatName,
    GiveAway,
    Other,
    Nothing
};
// Merge, Placement, GiveAway and Walk each stand for one bus message: compound, placement,
// container and StartCatWalk. Dialog and PutBack send none. Mind the names: Outcome::GiveAway
// follows a release on Recycle, while Target::GiveAway leads to Outcome::Dialog.
enum class Outcome { Merge, Placement, GiveAway, Walk, Dialog, PutBack };
struct DropCase {
    const char* name;
    Target target;
    Outcome outcome;
};

// A point of a cell that its tile's picture does not cover: the cell's own border.
constexpr Vec3 kCellBorder{62, -55, 0};

// Turns a target into a screen point and checks the outcome with the helpers of TileTest, once per
// row of kDropCases.
class TileDropTest : public TileTest, public testing::WithParamInterface<DropCase> {
  protected:
    // The tiles are passed in for the targets that lie on a picture; the others are looked up on
    // the screen. An empty point means the object's own origin. Nothing leaves the switch and
    // takes the point after it.
    Vec2 PointOf(Target t, ItemBox& same, ItemBox& other) {
        switch (t) {
        case Target::CellSameLevel:
            return ScreenPoint(*Cell(5), kCellBorder);
        case Target::CellOtherLevel:
            return ScreenPoint(*Cell(6), kCellBorder);
        case Target::EmptyCell:
            return ScreenPoint(*Cell(9), {});
        case Target::TileSameLevel:
            return ScreenPoint(same.catImage->Owner(), {});
        case Target::TileOtherLevel:
            return ScreenPoint(other.catImage->Owner(), {});
        case Target::Recycle:
            return ScreenPoint(*screen->Find("Recycle"), {});
        case Target::WalkLayer:
            return ScreenPoint(*screen->Find("WalkLayer"), {});
        case Target::WalkingCatName:
            return ScreenPoint(*screen->Find("catAnimation"), {});
        case Target::GiveAway:
            return ScreenPoint(*screen->Find("GiveAway"), {});
        case Target::Other:
            return ScreenPoint(*screen->Find("down/btnGuide"), {});
        case Target::Nothing:
            break;
        }
        // Above the top row of cells, where the screen has nothing that takes a pointer.
        return ScreenPoint(*screen->Find("Panel"), {330, 610, 0});
    }
};

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
const DropCase kDropCases[] = {
    {"CellWithSameLevel", Target::CellSameLevel, Outcome::Merge},
    {"CellWithOtherLevel", Target::CellOtherLevel, Outcome::PutBack},
    {"EmptyCell", Target::EmptyCell, Outcome::Placement},
    {"TileWithSameLevel", Target::TileSameLevel, Outcome::Merge},
    {"TileWithOtherLevel", Target::TileOtherLevel, Outcome::PutBack},
    {"Recycle", Target::Recycle, Outcome::GiveAway},
    {"WalkingCatByLayer", Target::WalkLayer, Outcome::Walk},
    {"WalkingCatByName", Target::WalkingCatName, Outcome::Walk},
    {"GiveAwayArea", Target::GiveAway, Outcome::Dialog},
    {"OtherObject", Target::Other, Outcome::PutBack},
    {"Nothing", Target::Nothing, Outcome::PutBack},
};

TEST_P(TileDropTest, DropTarget) {
    const DropCase& c = GetParam();
    Begin();
    ItemBox* dragged = AddCat(0, 2);
    ItemBox* same = AddCat(5, 2);
    ItemBox* other = AddCat(6, 3);
    ASSERT_TRUE(dragged && same && other);
    // Half a second, enough for the pop-in to settle, so that the points taken below belong to
    // tiles at full size.
    StepFrames(30);
    // A new player's tutorial opens 0.1 s after the start-up; only what the drop opens counts.
    RecordingPanel::opened.clear();
    // Taken before the drag, because a merge may destroy either tile and its pointer must not be
    // followed afterwards.
    const std::uintptr_t draggedAt = Identity(dragged), sameAt = Identity(same);

    const Vec2 end = PointOf(c.target, *same, *other);
    // The point lies on the object the case is about.
    auto hits = rt().Events().Raycast(end);
    // The first hit is the topmost object. Checking it before the drag separates a changed screen
    // layout from a wrong drop decision.
    const SceneObject* top = hits.empty() ? nullptr : hits.front().object.Get();
    switch (c.target) {
    case Target::CellSameLevel:
        EXPECT_EQ(top, Cell(5));
        break;
    case Target::CellOtherLevel:
        EXPECT_EQ(top, Cell(6));
        break;
    case Target::TileSameLevel:
        EXPECT_EQ(top, same->catImage->OwnerPtr());
        break;
    case Target::TileOtherLevel:
        EXPECT_EQ(top, other->catImage->OwnerPtr());
        break;
    case Target::Nothing:
        EXPECT_EQ(top, nullptr);
        break;
    // For the remaining targets it is enough that something is hit; the outcome shows whether it
    // was the right thing.
    default:
        EXPECT_NE(top, nullptr);
        break;
    }

    DragTileTo(*dragged, end);

    switch (c.outcome) {
    case Outcome::Merge: {
        auto m = SeenOf(LanternEvent::compound);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].dragItem, draggedAt);
        // The message names the tile in the target cell, also when the release was on the cell's
        // border and not on that tile.
        EXPECT_EQ(m[0].gridItem, sameAt);
        EXPECT_EQ(DropMessages(), 1u);
        break;
    }
    case Outcome::Placement: {
        auto m = SeenOf(LanternEvent::placement);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].dragItem, draggedAt);
        EXPECT_EQ(m[0].grid, Address(Cell(9)->Get<Grid>()));
        EXPECT_EQ(DropMessages(), 1u);
        // The grid moved it there.
        ExpectRestingIn(*dragged, Cell(9));
        break;
    }
    case Outcome::GiveAway: {
        auto m = SeenOf(LanternEvent::container);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].dragItem, draggedAt);
        EXPECT_EQ(DropMessages(), 1u);
        break;
    }
    case Outcome::Walk: {
        auto m = SeenOf(LanternEvent::StartCatWalk);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].catData, draggedAt);
        EXPECT_EQ(DropMessages(), 1u);
        EXPECT_TRUE(dragged->catCondition);
        // Half transparency marks the walking cat, which still goes back to its own cell.
        EXPECT_FLOAT_EQ(Alpha(*dragged), 0.5f);
        ExpectRestingIn(*dragged, Cell(0));
        break;
    }
    case Outcome::Dialog: {
        EXPECT_EQ(DropMessages(), 0u);
        EXPECT_TRUE(UIManager::Instance().dicOpenPanels.count(static_cast<int>(EnumUI::PopupRecyclingPanel)));
        ASSERT_EQ(RecordingPanel::opened.size(), 1u);
        ASSERT_EQ(RecordingPanel::opened[0].size(), 1u);
        // The pointer form of any_cast gives null unless the argument is exactly a Ref to an
        // ItemBox, so a raw pointer would be caught here as well.
        const auto* arg = std::any_cast<engine::Ref<ItemBox>>(&RecordingPanel::opened[0][0]);
        ASSERT_NE(arg, nullptr);
        EXPECT_EQ(arg->Get(), dragged);
        ExpectRestingIn(*dragged, Cell(0));
        EXPECT_FLOAT_EQ(Alpha(*dragged), 1.0f);
        break;
    }
    case Outcome::PutBack:
        EXPECT_EQ(DropMessages(), 0u);
        ExpectRestingIn(*dragged, Cell(0));
        EXPECT_FLOAT_EQ(Alpha(*dragged), 1.0f);
        // The saved cell must not change either, or the cat would turn up elsewhere when the
        // record is loaded.
        EXPECT_EQ(dragged->entity->gridId, 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TileDropTest, testing::ValuesIn(kDropCases),
                         [](const testing::TestParamInfo<DropCase>& info) { return info.param.name; });

// The cell under the pointer is the tile's own, yet the drop is still sent as a placement and the
// grid puts the tile back, so exactly one message is expected.
TEST_F(TileTest, DroppedOnItsOwnCellComesBackThroughTheGrid) {
    Begin();
    ItemBox* tile = AddCat(3, 2);
    StepFrames(30);
    DragTileTo(*tile, ScreenPoint(*Cell(3), kCellBorder));
    ASSERT_EQ(SeenOf(LanternEvent::placement).size(), 1u);
    ExpectRestingIn(*tile, Cell(3));
    EXPECT_EQ(tile->entity->gridId, 3);
}

TEST_F(TileTest, AReleaseOnItselfPutsTheTileBack) {
    Begin();
    ItemBox* tile = AddCat(2, 4);
    StepFrames(30);
    // The handlers are called directly because a real drag can't produce this case: a lifted tile
    // doesn't block raycasts, so the pointer would hit what lies beneath it.
    engine::PointerEventData e;
    tile->OnBeginDrag(e);
    EXPECT_NE(tile->Owner().Parent(), Cell(2)); // lifted above the grid
    e.pointerCurrentRaycast.object = tile->OwnerPtr();
    tile->OnEndDrag(e);
    EXPECT_EQ(DropMessages(), 0u);
    ExpectRestingIn(*tile, Cell(2));
}

TEST_F(TileTest, SavedWalkingCatIsMarkedAndCannotBeRecycled) {
    Begin();
    ItemBox* walking = AddCat(1, 3, true);
    ItemBox* plain = AddCat(2, 3);
    ASSERT_TRUE(walking && plain);
    EXPECT_TRUE(walking->catCondition);
    // The screen's shared reference to the walking cat's tile is set while the tile is being made,
    // before any drag.
    EXPECT_EQ(Parlor::MainPanelBase::catItem.Get(), walking);
    EXPECT_FLOAT_EQ(Alpha(*walking), 0.5f);
    EXPECT_FALSE(plain->catCondition);
    StepFrames(30);

    DragTileTo(*walking, ScreenPoint(*screen->Find("Recycle"), {}));
    // No container message may go out: the refusal is a tip, and the tile returns home still
    // marked, with both cats left in the record.
    EXPECT_TRUE(SeenOf(LanternEvent::container).empty());
    auto tips = SeenOf(LanternEvent::ShowTips);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].tips, "正在遛猫，不能赠送!");
    ExpectRestingIn(*walking, Cell(1));
    EXPECT_FLOAT_EQ(Alpha(*walking), 0.5f);
    EXPECT_EQ(data->playerData()->entityList.size(), 2u);
    EXPECT_EQ(data->playerData()->exhibitionCat, walking->entity);
}

TEST_F(TileTest, ADragLiftsTheTileAboveTheGridAndFollowsThePointer) {
    Begin();
    ItemBox* tile = AddCat(0, 2);
    StepFrames(30);
    engine::InputDriver input(rt());
    const Vec2 start = input.CenterOnScreen(tile->Owner());
    const Vec2 to = start + Vec2{120, -90};
    input.DownAt(start);
    input.MoveAt(start + Vec2{60, -45});
    input.MoveAt(to);

    // From the cell up through Panel and the screen's root to the root's parent, so the tile is no
    // longer inside the grid.
    EXPECT_EQ(tile->Owner().Parent(), Cell(0)->Parent()->Parent()->Parent());
    // While lifted the tile lets raycasts through; otherwise a release would hit the dragged tile
    // instead of the target.
    EXPECT_FALSE(tile->cg->blocksRaycasts);
    const Vec2 at = input.CenterOnScreen(tile->Owner());
    // The press was on the tile's centre, so the centre should sit under the pointer, within half
    // a pixel.
    EXPECT_NEAR(at.x, to.x, 0.5f);
    EXPECT_NEAR(at.y, to.y, 0.5f);
    // newPosition is in world space and agrees with where the tile was actually put.
    EXPECT_FLOAT_EQ(tile->newPosition.x, tile->Owner().Transform().Position().x);
    EXPECT_FLOAT_EQ(tile->newPosition.y, tile->Owner().Transform().Position().y);
    // The cell stays its home while the tile is lifted.
    EXPECT_EQ(tile->parent.Get(), Cell(0));
    // The cell stays taken during the drag, so it doesn't count as free while its tile is away.
    EXPECT_TRUE(Cell(0)->Get<Grid>()->occupy);
}

TEST_F(TileTest, DragsDuringAMergeNeitherLiftNorMoveTheTile) {
    Begin();
    ItemBox* tile = AddCat(0, 2);
    StepFrames(30);
    const Vec3 before = tile->Owner().Transform().Position();
    // Set before the press, so the drag begins during the merge.
    data->isCompound(true);

    engine::InputDriver input(rt());
    const Vec2 start = input.CenterOnScreen(tile->Owner());
    // An empty cell, where an accepted drop would send a placement message; the count of zero
    // below therefore proves the refusal.
    const Vec2 end = ScreenPoint(*Cell(9), {});
    input.DownAt(start);
    for (int i = 1; i <= 5; ++i) input.MoveAt(start + (end - start) * (static_cast<float>(i) / 5.0f));
    EXPECT_EQ(tile->Owner().Parent(), Cell(0));
    EXPECT_FLOAT_EQ(tile->Owner().Transform().Position().x, before.x);
    EXPECT_FLOAT_EQ(tile->Owner().Transform().Position().y, before.y);
    // The merge ends before the release: the drag that began during it stays refused.
    data->isCompound(false);
    input.UpAt(end);

    EXPECT_EQ(DropMessages(), 0u);
    ExpectRestingIn(*tile, Cell(0));
}

TEST_F(TileTest, OneClaimAndOneProfitsMessagePerCycleOfScaledTime) {
    Begin();
    // Without this model a finished cycle makes no claim, so it has to be registered before the
    // tile's cycle ends.
    auto timing = std::make_shared<MoneySystem::GameBubble__Timing>();
    MoneySystem::MoneySystem::instance().Register(timing);
    ItemBox* tile = AddCat(0, 2);
    // At double speed a 1/60 s frame adds 1/30 s of game time. A tile counting unscaled time would
    // reach only half of each amount below.
    rt().SetTimeScale(2);

    StepFrames(147); // 4.9 s of game time
    EXPECT_EQ(Claims(), 0u);
    EXPECT_TRUE(SeenOf(LanternEvent::Profits).empty());
    // 4.9 s of a 5 s cycle fills the slider to 0.98.
    EXPECT_NEAR(tile->slider->fillAmount(), 0.98f, 0.02f);

    // 153 frames make 5.1 s. The fill has started over at about 0.1 / 5 = 0.02, which is why the
    // limit is 0.05.
    StepFrames(6); // past 5 s
    EXPECT_EQ(Claims(), 1u);
    auto profits = SeenOf(LanternEvent::Profits);
    ASSERT_EQ(profits.size(), 1u);
    EXPECT_EQ(profits[0].entity, tile->entity);
    EXPECT_LT(tile->slider->fillAmount(), 0.05f);

    // Five more seconds bring the total to 10.1 s, just past the second cycle, so each count goes
    // up by exactly one.
    StepFrames(150);
    EXPECT_EQ(Claims(), 2u);
    EXPECT_EQ(SeenOf(LanternEvent::Profits).size(), 2u);
    rt().SetTimeScale(1);
}

TEST_F(TileTest, ACycleWithoutTheRewardModelStillAnnouncesItsProfit) {
    Begin();
    ItemBox* tile = AddCat(0, 2);
    // Just past one 5 s cycle: the profit is announced although no reward model was registered to
    // take the claim.
    Step(5.1);
    EXPECT_EQ(Claims(), 0u);
    auto profits = SeenOf(LanternEvent::Profits);
    ASSERT_EQ(profits.size(), 1u);
    EXPECT_EQ(profits[0].entity, tile->entity);
}

TEST_F(TileTest, AHiddenTileDoesNotProduce) {
    Begin();
    ItemBox* hidden = AddCat(0, 2);
    ItemBox* shown = AddCat(1, 2);
    Step(2);
    hidden->Owner().SetActive(false);
    // The tile's production time so far, about 2 s. It must neither advance nor reset while the
    // tile is hidden.
    const float held = hidden->rockon;
    // Together with the first 2 s this makes 5.1 s, so the visible tile finishes its cycle and the
    // hidden one would have too.
    Step(3.1);
    auto profits = SeenOf(LanternEvent::Profits);
    ASSERT_EQ(profits.size(), 1u);
    EXPECT_EQ(profits[0].entity, shown->entity);
    EXPECT_FLOAT_EQ(hidden->rockon, held);
}

TEST_F(TileTest, ATileWhoseCellIsTakenMovesToTheLowestFreeCell) {
    // Doesn't use Begin, which would empty the record: here the cats must be in it before the
    // screen opens and builds their tiles.
    Parlor::Game& game = StartGame();
    data = game.dataService();
    auto& cats = data->playerData()->entityList;
    cats.clear();
    data->playerData()->exhibitionCat = nullptr;
    // Two saved cats claim cell 3; cells 0 and 1 are taken, 2 is the lowest free one.
    cats = {Cat(0, 1), Cat(1, 1), Cat(3, 2), Cat(3, 4)};
    OpenMainScreen();
    StepFrames(30);

    ItemBox* moved = TileIn(2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->entity, cats[3]);
    // The move is written back to the save record, so the record and the grid agree on the cell.
    EXPECT_EQ(cats[3]->gridId, 2);
    EXPECT_TRUE(Cell(2)->Get<Grid>()->occupy);
    ExpectRestingIn(*moved, Cell(2));
    ASSERT_NE(TileIn(3), nullptr);
    // The cat listed first keeps the contested cell; the later one is moved.
    EXPECT_EQ(TileIn(3)->entity, cats[2]);

    // Put back later (the walking cat changing), it stays in its new cell.
    moved->ReturnToTheOrigin();
    ExpectRestingIn(*moved, Cell(2));
    EXPECT_EQ(cats[3]->gridId, 2);
}

TEST_F(TileTest, WithNoFreeCellATileWhoseCellIsTakenStaysWhereItIs) {
    Parlor::Game& game = StartGame();
    data = game.dataService();
    auto& cats = data->playerData()->entityList;
    cats.clear();
    data->playerData()->exhibitionCat = nullptr;
    // One cat for each of the cells 0 to 13, which leaves none free.
    for (int i = 0; i < 14; ++i) cats.push_back(Cat(i, 1));
    OpenMainScreen();
    auto extra = Cat(3, 5);
    cats.push_back(extra);
    // Added once the screen is up, so the grid is already full when this cat asks for cell 3.
    ItemBox* tile = Game().gridMgr()->SetGrid(extra);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(extra->gridId, 3);
    // The tile is still made and shares cell 3 with the one already there, and its saved cell is
    // left unchanged.
    EXPECT_EQ(tile->Owner().Parent(), Cell(3));
}

} // namespace
