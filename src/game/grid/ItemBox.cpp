/*
 * Runs one cat tile: its picture and level, its pop-in, dragging and dropping, and the production
 * timer. A drag passes through OnBeginDrag, OnDrag and OnEndDrag, with lifted_ telling the later
 * steps whether the first one accepted it. Drop picks an action from the layer of the object that
 * was hit and mostly sends a message, leaving the grid changes to the handlers. Refused drops end
 * in ReturnToTheOrigin, which relies on the home cell kept in parent. Since a handler may destroy
 * the tile, code after a send must not assume that it still exists.
 */
#include "game/grid/ItemBox.h"

#include "engine/anim/Sequence.h"
#include "engine/anim/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/PropertyReader.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "framework/ResManager.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/Notification.h"
#include "framework/messages/ObjectArgs.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/grid/Grid.h"
#include "game/grid/GridMgr.h"
#include "game/money/GameBubble__Timing.h"
#include "game/money/MoneySystem.h"
#include "game/rules/DataService.h"

#include <string>

namespace Parlor {

namespace {

// Layers of the drop targets, set in the main screen's template.
constexpr int kCellLayer = 6;
constexpr int kTileLayer = 7;
constexpr int kRecycleLayer = 8;
constexpr int kWalkingCatLayer = 9;
constexpr int kGiveAwayLayer = 11;
constexpr const char* kWalkingCatName = "catAnimation";
constexpr const char* kWalkingCatNotGiven = "正在遛猫，不能赠送!";

// Where a tile rests inside its cell.
constexpr engine::Vec3 kRestPosition{-10, 0, 0};
// The picture's hop at the end of a production cycle.
constexpr engine::Vec3 kHopTop{0, 60, 0};
constexpr engine::Vec3 kHopRest{0, 40, 0};

DataService* Data() {
    Game* game = Game::instance();
    return game ? game->dataService() : nullptr;
}

// Without a game or a data service no merge counts as running, so dragging stays possible.
bool MergeRunning() {
    DataService* data = Data();
    return data && data->isCompound();
}

// The first active tile among the children of `cell`, other than `except`.
ItemBox* TileAmongChildren(const engine::SceneObject& cell, const ItemBox* except) {
    for (engine::SceneObject* child : cell.Children()) {
        // A destroyed tile can still be listed as a child and must not make the cell look taken.
        if (!child->ActiveInHierarchy() || child->IsDestroyed()) continue;
        ItemBox* tile = child->Get<ItemBox>();
        if (tile && tile != except) return tile;
    }
    return nullptr;
}

} // namespace

// The drag flag and the pop-in routine are left out, so a clone starts with neither. The cat is
// shared with the source, and the object references point at the source's parts until
// RemapReferences redirects them.
ItemBox::ItemBox(const ItemBox& o)
    : engine::Component(o), leveText(o.leveText), ts(o.ts), newPosition(o.newPosition), cg(o.cg),
      slider(o.slider), entity(o.entity), parent(o.parent), catImage(o.catImage),
      catCondition(o.catCondition), curve(o.curve), Duration(o.Duration), rockon(o.rockon) {}

void ItemBox::Start() {
    if (!cg) cg = Owner().GetInChildren<engine::CanvasGroup>(true);
}

// The cat, the home and the walking flag are set first because ReturnToTheOrigin uses all three:
// it tints by the flag and may write a new cell number into the cat.
void ItemBox::Init(std::shared_ptr<Entity> e) {
    entity = std::move(e);
    parent = Owner().Parent();
    if (DataService* data = Data()) {
        const std::shared_ptr<PlayerData>& record = data->playerData();
        // Compares the cat object itself, so another cat of the same level is not taken for the
        // walking one.
        if (record && record->exhibitionCat && record->exhibitionCat == entity) {
            catCondition = true;
            MainPanelBase::catItem = this;
        }
    }
    ReturnToTheOrigin();
    Refresh();
}

void ItemBox::Refresh() {
    if (!entity) return;
    if (engine::Text* text = leveText.Get()) text->SetText(std::to_string(entity->level));
    if (engine::Image* image = catImage.Get())
        image->sprite = ResManager::Instance().LoadSprite("cat/" + entity->icon);
    // An earlier pop-in is stopped first, or two routines would write the scale in the same
    // frames. A tile that is not live gets its text and picture but no animation.
    popIn_.Stop();
    if (IsLive()) popIn_ = StartRoutine(PopIn());
}

engine::Routine ItemBox::PopIn() {
    float elapsed = 0;
    for (;;) {
        elapsed += GetRuntime().Time().deltaTime;
        // Tested before the division, so a Duration of zero or less goes straight to full size.
        // With a Duration of 0.4, the frame at 0.1 seconds samples the curve at 0.25.
        if (elapsed >= Duration) break;
        const float s = curve.Evaluate(elapsed / Duration);
        Owner().Transform().SetLocalScale({s, s, s});
        co_await engine::NextFrame{};
    }
    // Ends at exactly 1, whatever value the curve has near its end.
    Owner().Transform().SetLocalScale({1, 1, 1});
}

void ItemBox::SetIntoCell(engine::SceneObject& cell) {
    // The parent is changed first because the scale and position that follow are relative to the
    // cell.
    Owner().SetParent(&cell, true);
    Owner().Transform().SetLocalScale({1, 1, 1});
    Owner().Transform().SetLocalPosition(kRestPosition);
}

void ItemBox::ReturnToTheOrigin() {
    // The tint is applied even when there is no home to return to: half transparent for the
    // walking cat, opaque otherwise.
    if (engine::Image* image = catImage.Get()) image->SetColor({1, 1, 1, catCondition ? 0.5f : 1.0f});
    engine::SceneObject* home = parent.Get();
    if (!home) return;
    // The tile leaves itself out of the search, so standing in its own cell does not count as a
    // conflict.
    if (!TileAmongChildren(*home, this)) {
        SetIntoCell(*home);
        return;
    }
    // Another tile holds the home cell: move into the lowest free cell, which becomes the new home.
    Game* game = Game::instance();
    GridMgr* grid = game ? game->gridMgr() : nullptr;
    Grid* free = grid ? grid->GetGrid() : nullptr;
    if (!free) return; // no free cell: the tile stays where it is
    SetIntoCell(free->Owner());
    // The old home keeps its occupied flag, because the tile found there still stands in it.
    free->occupy = true;
    if (entity) entity->gridId = free->gridId;
    parent = free->OwnerPtr();
}

void ItemBox::OnBeginDrag(engine::PointerEventData&) {
    // Cleared first, so a drag refused below stays refused through OnDrag and OnEndDrag.
    lifted_ = false;
    if (MergeRunning()) return;
    engine::SceneObject* cell = Owner().Parent();
    if (!cell) return;
    lifted_ = true;
    if (!cg) cg = Owner().GetInChildren<engine::CanvasGroup>(true);
    // The dragged tile lies under the pointer, so it must let raycasts through for the drop target
    // beneath it to be hit.
    if (engine::CanvasGroup* group = cg.Get()) group->blocksRaycasts = false;
    // Above the grid, so that the tile draws over the other cells while it is dragged.
    engine::SceneObject* layer = cell;
    // Climbs three levels above the cell, or fewer if the hierarchy ends sooner.
    for (int i = 0; i < 3 && layer->Parent(); ++i) layer = layer->Parent();
    Owner().SetParent(layer, true);
}

void ItemBox::OnDrag(engine::PointerEventData& e) {
    // A merge that starts during the drag freezes the tile where it is, and OnEndDrag then sends
    // it home.
    if (!lifted_ || MergeRunning()) return;
    engine::SceneObject& rect = ts ? *ts.Get() : Owner();
    const engine::Canvas* canvas = engine::Canvas::Enclosing(rect);
    const engine::Camera* cam = canvas ? canvas->EventCamera() : nullptr;
    engine::Vec2 local;
    // If the conversion fails, the tile keeps its last position.
    if (!engine::Canvas::ScreenPointToLocalPoint(rect, e.position, cam, local)) return;
    newPosition = rect.Transform().TransformPoint({local.x, local.y, 0});
    rect.Transform().SetPosition(newPosition);
}

void ItemBox::OnEndDrag(engine::PointerEventData& e) {
    engine::SceneObject* hit = e.pointerCurrentRaycast.object.Get();
    // A refused drag also goes through the return, which restores the tint and the place in the
    // cell.
    if (!lifted_ || MergeRunning())
        ReturnToTheOrigin();
    else
        Drop(hit);
    lifted_ = false;
    // The handlers of the messages sent above may have destroyed the tile: the group is read through its
    // handle.
    if (engine::CanvasGroup* group = cg.Get()) group->blocksRaycasts = true;
}

// Two different cats of equal level can merge: 3 with 3, but not 3 with 4. Two tiles showing the
// same cat object cannot.
bool ItemBox::CanMergeWith(const ItemBox* other) const {
    return other && other != this && entity && other->entity && other->entity != entity &&
           other->entity->level == entity->level;
}

void ItemBox::MergeOrReturn(ItemBox* other) {
    if (!CanMergeWith(other)) {
        ReturnToTheOrigin();
        return;
    }
    // The tile is not moved here: the message's handlers decide what happens to both tiles, and
    // either may be gone after the send.
    Notification n(LanternEvent::compound);
    n.SetItem("dragItem", engine::Ref<ItemBox>(this));
    n.SetItem("gridItem", engine::Ref<ItemBox>(other));
    n.Send();
}

void ItemBox::Drop(engine::SceneObject* hit) {
    // A hit on the tile itself or on one of its parts counts as no target.
    if (!hit || hit == OwnerPtr() || hit->IsChildOf(OwnerPtr())) {
        ReturnToTheOrigin();
        return;
    }
    const int layer = hit->Layer();
    const engine::Ref<ItemBox> self(this);

    if (layer == kGiveAwayLayer) {
        // The dialog receives a handle, and the tile waits in its cell while the player decides.
        UIManager::Instance().OpenUI(EnumUI::PopupRecyclingPanel, ObjectArgs{std::any(self)});
        ReturnToTheOrigin();
        return;
    }
    if (layer == kCellLayer) {
        // Tiles are looked for before the cell is used, so a drop on the free margin of an
        // occupied cell still tries to merge.
        if (ItemBox* other = TileAmongChildren(*hit, this)) {
            MergeOrReturn(other);
            return;
        }
        Grid* cell = hit->Get<Grid>();
        if (!cell) {
            ReturnToTheOrigin();
            return;
        }
        // The placement handler has the last word and returns the tile if the cell is marked
        // occupied.
        Notification n(LanternEvent::placement);
        n.SetItem("dragItem", self);
        n.SetItem("grid", engine::Ref<Grid>(cell));
        n.Send();
        return;
    }
    if (layer == kTileLayer) {
        // The hit may be a part inside the other tile, so the tile is looked up through its
        // parents. A null result is refused by CanMergeWith.
        MergeOrReturn(hit->GetInParent<ItemBox>());
        return;
    }
    if (layer == kRecycleLayer) {
        if (catCondition) {
            // The walking cat cannot be given away: refused like the give-away dialog would.
            ReturnToTheOrigin();
            Notification tip(LanternEvent::ShowTips);
            tip.SetString("Tips", kWalkingCatNotGiven);
            tip.Send();
            return;
        }
        Notification n(LanternEvent::container);
        n.SetItem("dragItem", self);
        n.Send();
        return;
    }
    if (layer == kWalkingCatLayer || hit->Name() == kWalkingCatName) {
        // Set before the return, so that the tile goes back already half transparent.
        catCondition = true;
        ReturnToTheOrigin();
        Notification n(LanternEvent::StartCatWalk);
        n.SetItem("CatData", self);
        n.Send();
        return;
    }
    ReturnToTheOrigin();
}

void ItemBox::Update(float dt) {
    // A cat without a positive production time never produces, which also keeps the division below
    // away from zero.
    if (!entity || entity->profitsTime <= 0) return;
    rockon += dt;
    // With a production time of 10 and 4 seconds gone, the bar is filled to 0.4.
    if (engine::Image* bar = slider.Get()) bar->SetFillAmount(rockon / entity->profitsTime);
    if (rockon >= entity->profitsTime) EndProductionCycle();
}

void ItemBox::EndProductionCycle() {
    if (auto timing = MoneySystem::MoneySystem::instance().GetModel<MoneySystem::GameBubble__Timing>())
        timing->GetGameAward();
    // Starts again from zero, so time beyond the end is dropped: 10.02 of 10 seconds does not
    // carry 0.02 over.
    rockon = 0;
    const engine::Ref<ItemBox> self(this);
    Notification n(LanternEvent::Profits);
    n.SetItem("Entity", entity);
    n.Send();
    if (!self) return; // a handler removed the tile
    if (engine::Image* image = catImage.Get()) {
        engine::SceneObject* picture = image->OwnerPtr();
        // The hop takes 2.25 seconds in all, so a shorter production cycle would otherwise start a
        // second one over the first.
        engine::tween::Kill(picture);
        engine::tween::NewSequence()
            ->Append(engine::tween::LocalMove(picture, kHopTop, 0.25f)->SetEase(engine::Ease::OutBack))
            ->Append(engine::tween::LocalMove(picture, kHopRest, 2.0f)->SetEase(engine::Ease::OutElastic));
    }
}

// The cat is not remapped because it is shared data and not part of the cloned objects.
void ItemBox::RemapReferences(const engine::CloneMap& map) {
    map.Remap(leveText);
    map.Remap(ts);
    map.Remap(cg);
    map.Remap(slider);
    map.Remap(parent);
    map.Remap(catImage);
}

void RegisterTileComponents() {
    engine::ComponentRegistry::Global().Register<ItemBox>(
        "Parlor::ItemBox", [](ItemBox& c, const engine::PropertyReader& p) {
            // A reference missing from the template leaves the field as it is. The canvas group is
            // not read here: Start or the first drag finds it among the children.
            if (p.Has("leveText")) c.leveText = p.Component<engine::Text>("leveText");
            if (p.Has("ts")) c.ts = p.Object("ts");
            if (p.Has("slider")) c.slider = p.Component<engine::Image>("slider");
            if (p.Has("catImage")) c.catImage = p.Component<engine::Image>("catImage");
            c.curve = p.Curve("curve", c.curve);
            c.Duration = p.Float("Duration", c.Duration);
        });
}

} // namespace Parlor
