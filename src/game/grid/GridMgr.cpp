/*
 * Turns bus messages about cats into changes of cells and tiles, and plays the award and
 * production effects that go with them. A cat's gridId, the occupy flag of the cell with that
 * number and the tile's parent object describe the same placement, so the handlers change them
 * together. InIt must run before Refresh or any handler, because it fills the cell list and loads
 * the template that SetGrid clones. Merge awards take a longer path: CompositionAward starts a
 * state request, whose reply starts a claim, whose reply shows the gain and announces the new
 * totals.
 */
#include "game/grid/GridMgr.h"
#include "game/data/NumberText.h"
#include "game/data/Payload.h"

#include "engine/anim/Tween.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/Resources.h"
#include "engine/platform/Log.h"
#include "engine/ui/Text.h"
#include "framework/ResManager.h"
#include "framework/SoundMgr.h"
#include "framework/data/StaticCategory.h"
#include "framework/messages/DelMessageHandle.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/UICanvas.h"
#include "game/Game.h"
#include "game/MainPanelBase.h"
#include "game/data/PlayerData.h"
#include "game/fx/RewardCollectMgr.h"
#include "game/grid/Grid.h"
#include "game/grid/ItemBox.h"
#include "game/grid/catAnimation.h"
#include "game/rules/DataService.h"
#include "sdk/net/GameNet.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Parlor {

namespace {

constexpr const char* kTileTemplate = "itme";
constexpr const char* kProfitTemplate = "Effect/m_amount1";
constexpr const char* kMoneyBoxGame = "GameMoneyBox";
constexpr const char* kIngotSound = "music/元宝获取";
// Award types: gold ingots (the merge-level award that also feeds the savings pot) and the savings pot.
constexpr int kIngotAward = 3;
constexpr int kSavingsPotAward = 5;
// Where a tile rests inside its cell.
constexpr engine::Vec3 kRestPosition{-10, 0, 0};
// The "+1": grows in, rises this far, in these times.
constexpr float kProfitRise = 10;
// Growing and rising start together, so the "+1" reaches full size after 0.2 seconds and travels
// on for another 0.8.
constexpr float kProfitGrowSeconds = 0.2f;
constexpr float kProfitRiseSeconds = 1.0f;

// The savings pot's part of a reply, or null when the reply carries none.
const QM::GameMoneyBox* MoneyBoxOf(const std::shared_ptr<QM::GameData>& data) {
    // Either pointer can be null in a reply, and callers treat the null result like a reply
    // without amounts.
    if (!data || !data->extensions) return nullptr;
    return data->extensions->gameMoneyBox.get();
}

// The amount text of an award, in the general number format of a float.
std::string AmountText(float amount) { return Fernwood::SDK::StaticCategory::FormatGeneral(amount, 7); }

} // namespace

// The bus holds the handlers through a non-owning shared handle: once the controller is gone its
// handlers are skipped and dropped, and a late server answer finds the handle expired.
GridMgr::GridMgr() : life_(this, [](GridMgr*) {}) {
    engine::Log::Info("GridMgr created (cells and tiles come with the main screen)");
}

void GridMgr::InIt(engine::SceneObject* grid) {
    // Numbering restarts from an empty list, so the saved cell numbers of the cats depend on the
    // order of the cells in the hierarchy.
    gridsList.clear();
    if (!grid) {
        engine::Log::Error("GridMgr: no cell container");
        return;
    }
    for (Grid* cell : grid->GetAllInChildren<Grid>()) {
        // The size before the append is the new cell's number: three cells become 0, 1 and 2, each
        // equal to its index in the list.
        cell->gridId = static_cast<int>(gridsList.size());
        cell->occupy = false;
        gridsList.emplace_back(cell);
    }

    itemBox = nullptr;
    // The pointer is stored without const, but SetGrid uses the template just as a source for
    // clones.
    if (engine::Runtime* rt = engine::Runtime::Current())
        itemBox = const_cast<engine::SceneObject*>(rt->GetResources().LoadTemplate(kTileTemplate));
    if (!itemBox) engine::Log::Error(std::string("GridMgr: no tile template \"") + kTileTemplate + "\"");

    // The handlers are registered even when the template failed to load; SetGrid then logs an
    // error and returns null for each cat.
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.AddNotification(LanternEvent::placement, DelMessageHandle::Of(life_, &GridMgr::Placement));
    bus.AddNotification(LanternEvent::Upgrade, DelMessageHandle::Of(life_, &GridMgr::Upgrade));
    bus.AddNotification(LanternEvent::container, DelMessageHandle::Of(life_, &GridMgr::ItemBoxContainer));
    bus.AddNotification(LanternEvent::addNewEntity, DelMessageHandle::Of(life_, &GridMgr::AddNewEntity));
    bus.AddNotification(LanternEvent::removeItemBox, DelMessageHandle::Of(life_, &GridMgr::RemoveItemBox));
    bus.AddNotification(LanternEvent::CompositionAward,
                        DelMessageHandle::Of(life_, &GridMgr::CompositionAward));
    bus.AddNotification(LanternEvent::Profits, DelMessageHandle::Of(life_, &GridMgr::Profits));
}

void GridMgr::Refresh() {
    Game* game = Game::instance();
    DataService* data = game ? game->dataService() : nullptr;
    if (!data || !data->playerData()) {
        engine::Log::Warning("GridMgr: no save record to lay out");
        return;
    }
    // A copy: creating a tile must not be disturbed by a handler that edits the record meanwhile.
    const std::vector<std::shared_ptr<Entity>> cats = data->playerData()->entityList;
    // SetGrid rejects a null cat or an unknown cell by itself, so one bad entry costs its own tile
    // and the loop goes on.
    for (const auto& cat : cats) SetGrid(cat);
}

// Returns null when the cat, its cell, the template or the tile component is missing. It does not
// test whether the cell is occupied: choosing the cell is up to the caller, which must have
// written its number into the cat beforehand.
ItemBox* GridMgr::SetGrid(const std::shared_ptr<Entity>& entity) {
    if (!entity) return nullptr;
    Grid* cell = CellNumbered(entity->gridId);
    if (!cell) {
        engine::Log::Error("GridMgr: no cell " + std::to_string(entity->gridId) + " for a cat");
        return nullptr;
    }
    if (!itemBox) {
        engine::Log::Error("GridMgr: no tile template, no tile for the cat in cell " +
                           std::to_string(entity->gridId));
        return nullptr;
    }
    engine::SceneObject& cellObject = cell->Owner();
    // The clone is created under the cell because Init takes the tile's current parent as its
    // home.
    engine::SceneObject* tileObject = cellObject.GetScene().Clone(*itemBox, &cellObject, true);
    ItemBox* tile = tileObject ? tileObject->Get<ItemBox>() : nullptr;
    if (!tile) {
        engine::Log::Error("GridMgr: the tile template has no Parlor::ItemBox");
        // A clone without the tile component would stay in the cell as an object that no list
        // knows, so it is destroyed.
        if (tileObject) tileObject->GetScene().Destroy(tileObject);
        return nullptr;
    }
    // If another tile already stands in this cell, Init moves the new one to a free cell and
    // updates that cell and the cat's number itself.
    tile->Init(entity);
    cell->occupy = true;
    ItemBoxList.emplace_back(tile);
    return tile;
}

// The list is in numbering order, so the first match has the lowest number. Expired handles are
// skipped.
Grid* GridMgr::GetGrid() const {
    for (const auto& ref : gridsList)
        if (Grid* cell = ref.Get(); cell && !cell->occupy) return cell;
    return nullptr;
}

Grid* GridMgr::CellNumbered(int gridId) const {
    for (const auto& ref : gridsList)
        if (Grid* cell = ref.Get(); cell && cell->gridId == gridId) return cell;
    return nullptr;
}

// A number without a cell, such as -1, changes nothing.
void GridMgr::FreeCell(int gridId) {
    if (Grid* cell = CellNumbered(gridId)) cell->occupy = false;
}

// The order matters: the cell is looked up while the tile still has its cat, then the tile leaves
// the list, and the object is destroyed last because the tile lives on it.
void GridMgr::DestroyTile(ItemBox& tile) {
    // Cells are numbered from 0, so -1 matches none and stands for a tile without a cat.
    const int gridId = tile.entity ? tile.entity->gridId : -1;
    // If this is the last merged tile, its cell is remembered so that awards arriving later still
    // have a place to fly from.
    if (CompositionItemBox.Get() == &tile) compositionCell_ = CellNumbered(gridId);
    // The same pass drops handles whose tiles are already gone.
    std::erase_if(ItemBoxList, [&](const engine::Ref<ItemBox>& r) { return !r || r.Get() == &tile; });
    if (tile.entity) FreeCell(gridId);
    engine::SceneObject& object = tile.Owner();
    object.GetScene().Destroy(&object);
}

void GridMgr::Placement(Notification& n) {
    ItemBox* tile = TileOf(n, "dragItem");
    const auto* cellRef = n.GetItemAs<engine::Ref<Grid>>("grid");
    Grid* target = cellRef ? cellRef->Get() : nullptr;
    if (!tile || !tile->entity || !target) {
        engine::Log::Warning("GridMgr: placement without a tile or a cell");
        return;
    }
    if (target->occupy) {
        // The drag has moved the tile out of its cell to a higher parent, so a refused placement
        // must send it back.
        tile->ReturnToTheOrigin();
        return;
    }
    // The old cell is freed before gridId is overwritten, since that number is what leads to it.
    // Moving from cell 2 to cell 5 frees 2, writes 5 into the cat and then marks 5 occupied.
    FreeCell(tile->entity->gridId);
    engine::SceneObject& cellObject = target->Owner();
    tile->Owner().SetParent(&cellObject, true);
    tile->Owner().Transform().SetLocalPosition(kRestPosition);
    // The tile's home has to follow the move, or the next ReturnToTheOrigin would take it back to
    // the old cell.
    tile->parent = &cellObject;
    tile->entity->gridId = target->gridId;
    target->occupy = true;
    // The fallback position for awards follows the merged tile to its new cell.
    if (CompositionItemBox.Get() == tile) compositionCell_ = target;

    // Sent last, so that receivers find the cat, the cell and the tile already in agreement.
    Notification moved(LanternEvent::gridIdChange);
    moved.SetItem("entity", tile->entity);
    moved.Send();
}

void GridMgr::Upgrade(Notification& n) {
    std::shared_ptr<Entity> merged = CatOf(n, "newEntity");
    // A null cat gives a null tile here, and both award references below are then cleared.
    ItemBox* tile = SetGrid(merged);
    if (n.GetInt("exhibitionCatChange") == 1)
        if (catAnimation* walking = MainPanelBase::catObj.Get()) walking->SetCatImage();
    CompositionItemBox = tile;
    // Looked up after SetGrid because creating the tile can change the cat's number. If no tile
    // could be made, this cell still serves as the origin of the awards.
    compositionCell_ = merged ? CellNumbered(merged->gridId) : nullptr;
}

void GridMgr::ItemBoxContainer(Notification& n) {
    ItemBox* tile = TileOf(n, "dragItem");
    if (!tile) {
        engine::Log::Warning("GridMgr: give-away without a tile");
        return;
    }
    DestroyTile(*tile);
}

void GridMgr::AddNewEntity(Notification& n) {
    std::shared_ptr<Entity> cat = CatOf(n, "newEntity");
    if (!cat) {
        engine::Log::Warning("GridMgr: new cat message without a cat");
        return;
    }
    Grid* cell = GetGrid();
    if (!cell) {
        engine::Log::Error("GridMgr: no free cell for a new cat");
        return;
    }
    // SetGrid finds the cell through this number, so it must be written first.
    cat->gridId = cell->gridId;
    // Reserved before the tile exists: Init may ask GetGrid for a free cell, and this one must not
    // be handed out again.
    cell->occupy = true;
    SetGrid(cat);
}

void GridMgr::RemoveItemBox(Notification& n) {
    if (ItemBox* tile = TileOf(n, "removeItem")) DestroyTile(*tile);
}

void GridMgr::CompositionAward(Notification& n) {
    const auto* awards = n.GetItemAs<std::vector<QM::GameAward>>("CompositionAward");
    if (!awards) return;
    // A copy: the deposit's answer may come inside the loop and the sender may reuse the message.
    const std::vector<QM::GameAward> list = *awards;
    // Every award gets its own flying effect, while a deposit is started for the ingot type alone.
    // A list with types 3 and 1 plays two effects and sends one state request.
    for (const QM::GameAward& award : list) {
        SDKWrapper::RewardCollectMgr::instance().Play(award.awardType, AwardOrigin(), nullptr,
                                                      AmountText(award.amount));
        if (award.awardType == kIngotAward) FetchGameInfo(award.awardType, kMoneyBoxGame);
    }
}

void GridMgr::Profits(Notification& n) {
    std::shared_ptr<Entity> cat = CatOf(n, "Entity");
    Grid* cell = cat ? CellNumbered(cat->gridId) : nullptr;
    if (!cell) {
        engine::Log::Warning("GridMgr: production of a cat without a cell");
        return;
    }
    // The position comes from the cell and not from the tile, so the "+1" appears over the cell
    // even while the tile is being dragged.
    Tips(cell->Owner().Transform().Position());
}

// Evaluated at each call, because a server reply may arrive after the merged tile has moved or
// been destroyed. With neither a tile nor a cell the awards start at the zero position.
engine::Vec3 GridMgr::AwardOrigin() const {
    if (ItemBox* tile = CompositionItemBox.Get()) return tile->Owner().Transform().Position();
    if (Grid* cell = compositionCell_.Get()) return cell->Owner().Transform().Position();
    return {};
}

// First half of the deposit: reads the count before the claim, so that the claim's reply can be
// turned into a gain. A failed request or an unreadable count ends the deposit without a claim.
void GridMgr::FetchGameInfo(int ty, const std::string& path) {
    QM::GameNet* net = QM::GameNet::Instance.Get();
    if (!net) {
        engine::Log::Warning("GridMgr: no game client, savings-pot deposit skipped");
        return;
    }
    // The callback must hold a weak handle. life_ does not own the controller, so a strong copy
    // would still look valid after the controller was destroyed.
    std::weak_ptr<GridMgr> life = life_;
    net->FetchGameInfo(path, [life, ty, path](bool success, const std::optional<std::string>&,
                                              const std::optional<std::string>&,
                                              std::shared_ptr<QM::GameData> data) {
        std::shared_ptr<GridMgr> self = life.lock();
        if (!self || !success || !data) return;
        const QM::GameMoneyBox* box = MoneyBoxOf(data);
        std::optional<int> ingots = box ? ParseWholeNumber(box->haveYuanbao) : std::nullopt;
        if (!ingots) {
            engine::Log::Warning("GridMgr: savings-pot state without a whole ingot count");
            return;
        }
        // Stored before the claim is sent, because the claim's reply subtracts it.
        self->haveYuanbaoCount = *ingots;
        self->BubbleReward(ty, path);
    });
}

// Second half of the deposit: claims, then shows the gain, announces the totals and plays the
// sound. None of these happens if the claim fails.
void GridMgr::BubbleReward(int, const std::string& path) {
    QM::GameNet* net = QM::GameNet::Instance.Get();
    if (!net) {
        engine::Log::Warning("GridMgr: no game client, savings-pot deposit skipped");
        return;
    }
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->addYuanbao = "1";
    std::weak_ptr<GridMgr> life = life_;
    net->FetchGameAward(
        path,
        [life](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
               std::shared_ptr<QM::GameData> data) {
            std::shared_ptr<GridMgr> self = life.lock();
            if (!self || !success || !data) return;
            const QM::GameMoneyBox* box = MoneyBoxOf(data);
            std::optional<int> ingots = box ? ParseWholeNumber(box->haveYuanbao) : std::nullopt;
            std::optional<int> gold = box ? ParseWholeNumber(box->haveGold) : std::nullopt;
            // Both amounts are required before anything is shown, so the effect and the totals
            // cannot appear one without the other.
            if (!ingots || !gold) {
                engine::Log::Warning("GridMgr: savings-pot claim without whole amounts");
                return;
            }
            // The effect shows the difference between the two replies: 12 ingots before and 13
            // after give "1". Widening to long long keeps the subtraction from overflowing.
            SDKWrapper::RewardCollectMgr::instance().Play(
                kSavingsPotAward, self->AwardOrigin(), nullptr,
                std::to_string(static_cast<long long>(*ingots) - self->haveYuanbaoCount));

            // The message carries the totals from the reply and not the gain shown by the effect.
            Notification earnings(LanternEvent::TodayEarnings);
            earnings.SetInt("haveGoldCount", *gold);
            earnings.SetInt("haveYuanbaoCount", *ingots);
            earnings.Send();

            if (Game* game = Game::instance())
                if (SoundMgr* sound = game->soundMgr())
                    sound->PlayEffectSound(ResManager::Instance().LoadAudio(kIngotSound));
        },
        extends);
}

// Falls back to the layer itself when it has no children. On a null result, Tips leaves a new
// effect under the parent it was loaded with.
engine::SceneObject* GridMgr::ProfitParent() const {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    UICanvas* canvas = rt->GetScene().FindComponent<UICanvas>(true);
    if (!canvas) return nullptr;
    engine::SceneObject* layer = canvas->Owner().Child(0);
    engine::SceneObject* screen = layer ? layer->Child(0) : nullptr;
    return screen ? screen : layer;
}

void GridMgr::Tips(engine::Vec3 position) {
    engine::SceneObject* effect = nullptr;
    // An inactive object counts as free. Two cats producing within the same second need two
    // objects, because the first is still rising; later calls reuse both.
    for (const auto& ref : pool)
        if (engine::SceneObject* o = ref.Get(); o && !o->ActiveSelf()) {
            effect = o;
            break;
        }
    if (!effect) {
        effect = ResManager::Instance().LoadPrefab(kProfitTemplate);
        if (!effect) return;
        if (engine::SceneObject* parent = ProfitParent()) effect->SetParent(parent, true);
        effect->Transform().SetLocalScale({1, 1, 1});
        pool.emplace_back(effect);
    }

    effect->SetActive(true);
    effect->Transform().SetPosition(position);
    // A reused object still has the full scale of its last run, so it is shrunk to zero before it
    // grows again.
    effect->Transform().SetLocalScale({0, 0, 0});
    if (engine::Text* text = effect->GetInChildren<engine::Text>(true)) text->SetText("+1");

    engine::tween::Scale(effect, 1.0f, kProfitGrowSeconds);
    // The object may be destroyed during the rise, so the completion keeps a handle and not the
    // raw pointer.
    engine::Ref<engine::SceneObject> ref(effect);
    // The target is an absolute height: an effect started at y 20 rises to 30. Deactivating it at
    // the end returns it to the pool, and the balance is updated at that moment, even if the
    // object is gone.
    engine::tween::MoveY(effect, position.y + kProfitRise, kProfitRiseSeconds)->OnComplete([ref] {
        if (engine::SceneObject* o = ref.Get()) o->SetActive(false);
        if (Game* game = Game::instance())
            if (DataService* data = game->dataService()) data->UpdataBalance();
    });
}

} // namespace Parlor
