/*
 * Update measures the time since the last touch and, once it exceeds responseTime, has ShowHint
 * group the save record's cats by level and pick a merge, discard or buy hint. These hints share
 * one hand and one set of tween handles, so HideHint has to run before a new hint, on a watched
 * touch and on destruction. responseBool is the arming flag: showing a hint clears it, and a
 * watched touch or GetUser sets it again.
 */
#include "game/grid/NoOperation.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/GameConfig.h"
#include "game/data/PlayerData.h"
#include "game/grid/ItemBox.h"
#include "game/rules/DataService.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr float kIdleSeconds = 6;
constexpr float kSlideSeconds = 2;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseSeconds = 1;
// Where a tile rests inside its cell.
constexpr engine::Vec3 kRestPosition{-10, 0, 0};
// The tutorial is done from this stage on.
constexpr int kTutorialDone = 2;

Parlor::DataService* Data() {
    Parlor::Game* game = Parlor::Game::instance();
    return game ? game->dataService() : nullptr;
}

// Gives 0 while the game or its config is missing; the full-grid test in ShowHint then passes for
// any number of cats.
int GridSize() {
    Parlor::Game* game = Parlor::Game::instance();
    return game && game->gameConfig() ? game->gameConfig()->config().maxCount : 0;
}

engine::Vec3 WorldOf(const engine::SceneObject& o) { return o.Transform().Position(); }

// Stops a pulse and puts the tile at rest in its cell.
void Restore(engine::Ref<engine::SceneObject>& tile, engine::TweenHandle& pulse) {
    // The tween is stopped before the transform is written, since a running pulse would overwrite
    // the scale again.
    pulse.Kill();
    pulse.Reset();
    if (engine::SceneObject* t = tile.Get()) {
        t->Transform().SetLocalScale({1, 1, 1});
        t->Transform().SetLocalPosition(kRestPosition);
    }
    // With the reference emptied, a second Restore leaves the tile alone, even if it has since
    // been moved elsewhere.
    tile.Reset();
}

} // namespace

// Tween handles and pulsing tiles start empty, so hiding a hint in the copy cannot stop the
// original's tweens. handScale_ is read afresh in Start.
NoOperation::NoOperation(const NoOperation& o)
    : engine::Component(o), responseTime(o.responseTime), lastTime(o.lastTime), responseBool(o.responseBool),
      OnIsCilck(o.OnIsCilck), GuidanceImag(o.GuidanceImag), GridObj(o.GridObj), BuyObj(o.BuyObj),
      RecycleObj(o.RecycleObj) {}

void NoOperation::Wake() { Parlor::MainPanelBase::noOperat = this; }

// The hint is taken down first, as the tiles are separate objects and could otherwise be left
// enlarged. The shared field is cleared only if it still names this watcher, so one that
// registered later stays in place.
void NoOperation::OnDestroy() {
    HideHint();
    if (Parlor::MainPanelBase::noOperat.Get() == this) Parlor::MainPanelBase::noOperat = {};
}

void NoOperation::RemapReferences(const engine::CloneMap& map) {
    map.Remap(GuidanceImag);
    map.Remap(GridObj);
    map.Remap(BuyObj);
    map.Remap(RecycleObj);
}

float NoOperation::Now() const { return static_cast<float>(GetRuntime().Time().time); }

void NoOperation::Start() {
    // Replaces any idle time set before Start.
    responseTime = kIdleSeconds;
    lastTime = Now();
    responseBool = false;
    OnIsCilck = false;
    if (engine::SceneObject* hand = GuidanceImag.Get()) {
        // Read before any pulse has run, because HideHint gives this scale back to the hand.
        handScale_ = hand->Transform().LocalScale();
        hand->SetActive(false);
    }
    Parlor::DataService* data = Data();
    // The stage must be above 2: at 3 the watcher starts armed, at 2 it stays off until GetUser.
    if (data && data->playerData() && data->playerData()->firstLogin > kTutorialDone) {
        OnIsCilck = true;
        responseBool = true;
    }
}

void NoOperation::GetUser() {
    OnIsCilck = true;
    responseBool = true;
}

void NoOperation::Update(float) {
    const bool touched = GetRuntime().Time().pointerDownThisFrame;
    if (touched && OnIsCilck) {
        responseBool = true;
        HideHint();
    }
    // While the watcher is off, touches leave here without updating lastTime, which is why GetUser
    // does not restart the idle count.
    if (!responseBool) return;
    const float now = Now();
    if (touched) lastTime = now;
    // With the last touch at 10.0 s, a frame at exactly 16.0 s shows nothing; the first frame
    // after it shows the hint.
    if (std::fabs(now - lastTime) > responseTime) {
        ShowHint();
        // Without this, ShowHint would run each frame and keep restarting its tweens. It also
        // applies when ShowHint found nothing to show.
        responseBool = false;
    }
}

void NoOperation::ShowHint() {
    // GetUser can re-arm the watch while a hint shows: the new hint replaces it.
    HideHint();
    Parlor::DataService* data = Data();
    if (!data || !data->playerData()) return;
    // Null entries are dropped here, so the code below can dereference each cat and the counts
    // cover real cats only.
    std::vector<std::shared_ptr<Parlor::Entity>> cats;
    for (const auto& cat : data->playerData()->entityList)
        if (cat) cats.push_back(cat);
    if (cats.empty()) return;
    if (cats.size() == 1) {
        ShowBuyHint();
        return;
    }

    std::map<int, std::vector<std::shared_ptr<Parlor::Entity>>> byLevel;
    for (const auto& cat : cats) byLevel[cat->level].push_back(cat);
    // Cats of levels 1, 1, 2, 3, 3 give {1, 3}, so the hint is for level 1 or level 3.
    std::vector<int> pairLevels;
    for (const auto& [level, group] : byLevel)
        if (group.size() >= 2) pairLevels.push_back(level);
    if (!pairLevels.empty()) {
        const int level = pairLevels[engine::Random::Range(0, static_cast<int>(pairLevels.size()))];
        auto group = byLevel[level];
        // Sorting by cell makes the hint use the two lowest cells: cats of one level in cells 7, 2
        // and 5 give a slide from 2 to 5.
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return a->gridId < b->gridId; });
        ShowMergeHint(*group[0], *group[1]);
        return;
    }
    // At this point no two cats share a level, so no merge could free a cell.
    if (static_cast<int>(cats.size()) >= GridSize()) {
        // The first cat of the lowest level in the list.
        const auto lowest = std::min_element(
            cats.begin(), cats.end(), [](const auto& a, const auto& b) { return a->level < b->level; });
        ShowDiscardHint(**lowest);
        return;
    }
    ShowBuyHint();
}

void NoOperation::ShowMergeHint(const Parlor::Entity& first, const Parlor::Entity& second) {
    engine::SceneObject* from = Cell(first.gridId);
    engine::SceneObject* to = Cell(second.gridId);
    if (!from || !to) return;
    // The slide uses the cells' positions, not the tiles', so it does not depend on where a tile
    // currently is. The tiles are stored only so that HideHint can put them back.
    SlideHand(WorldOf(*from), WorldOf(*to));
    tempCatObj1 = TileIn(from);
    tempCatObj2 = TileIn(to);
    pulse1_ = Pulse(tempCatObj1.Get());
    pulse2_ = Pulse(tempCatObj2.Get());
}

void NoOperation::ShowDiscardHint(const Parlor::Entity& lowest) {
    engine::SceneObject* from = Cell(lowest.gridId);
    engine::SceneObject* goal = RecycleObj.Get();
    if (!from || !goal) return;
    SlideHand(WorldOf(*from), WorldOf(*goal));
}

void NoOperation::ShowBuyHint() {
    engine::SceneObject* hand = GuidanceImag.Get();
    engine::SceneObject* buy = BuyObj.Get();
    if (!hand || !buy) return;
    hand->SetActive(true);
    hand->Transform().SetPosition(WorldOf(*buy));
    handTween_ = Pulse(hand);
}

void NoOperation::SlideHand(engine::Vec3 world, engine::Vec3 goal) {
    engine::SceneObject* hand = GuidanceImag.Get();
    if (!hand) return;
    hand->SetActive(true);
    // The hand must stand at the start before the tween is made, since each restart returns to
    // where the tween began.
    hand->Transform().SetPosition(world);
    handTween_ = engine::tween::Move(hand, goal, kSlideSeconds)->SetLoops(-1, engine::LoopType::Restart);
}

// May run with no hint showing, as on an ordinary touch: the hand is simply hidden again and the
// empty tile references are skipped.
void NoOperation::HideHint() {
    handTween_.Kill();
    handTween_.Reset();
    if (engine::SceneObject* hand = GuidanceImag.Get()) {
        // A pulse stopped half-way would leave the hand enlarged for the next hint.
        hand->Transform().SetLocalScale(handScale_);
        hand->SetActive(false);
    }
    Restore(tempCatObj1, pulse1_);
    Restore(tempCatObj2, pulse2_);
}

engine::SceneObject* NoOperation::Cell(int gridId) const {
    engine::SceneObject* grid = GridObj.Get();
    // A negative number has to be caught before the cast, which would turn it into a huge index.
    if (!grid || gridId < 0) return nullptr;
    return grid->Child(static_cast<std::size_t>(gridId));
}

engine::SceneObject* NoOperation::TileIn(engine::SceneObject* cell) {
    if (!cell || cell->ChildCount() == 0) return nullptr;
    engine::SceneObject* first = cell->Child(0);
    // Only the cell's first child is considered, and it must carry an ItemBox, so other content of
    // a cell is not pulsed.
    return first && !first->IsDestroyed() && first->Get<Parlor::ItemBox>() ? first : nullptr;
}

engine::TweenHandle NoOperation::Pulse(engine::SceneObject* target) {
    if (!target) return {};
    return engine::tween::Scale(target, kPulseScale, kPulseSeconds)->SetLoops(-1, engine::LoopType::Yoyo);
}

std::vector<std::shared_ptr<Parlor::Entity>>
NoOperation::MaxLevel(int level, const std::vector<std::shared_ptr<Parlor::Entity>>& list) const {
    // For levels 5, 3, 3, 2, 2 and a start at 5, level 5 has one cat and 4 has none, so both level
    // 3 cats are returned, in list order. A start below 1 gives an empty list.
    for (int lv = level; lv >= 1; --lv) {
        std::vector<std::shared_ptr<Parlor::Entity>> same;
        for (const auto& cat : list)
            if (cat && cat->level == lv) same.push_back(cat);
        if (same.size() > 1) return same;
    }
    return {};
}
