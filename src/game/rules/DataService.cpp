/*
 * Holds the player's save record and applies the rules that change it: buying cats with energy,
 * refilling energy, merging, giving cats away and checking in along a journey. Construction loads
 * or creates the record, registers the bus handlers and starts the refill chain. Handlers check
 * the request, change the record, announce the change and save. A merge has two halves: Compound
 * changes the record at once, and CompoundEnd updates the screen after the effect. The flags
 * every_ and IsUpCat_ carry what Upgrade found over to CompoundEnd.
 */
#include "game/rules/DataService.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "framework/data/Utility.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "framework/ui/UIManager.h"
#include "game/MainPanelBase.h"
#include "game/data/GameConfig.h"
#include "game/data/Map.h"
#include "game/data/NumberText.h"
#include "game/data/Payload.h"
#include "game/data/Strategy.h"
#include "game/grid/Effect_BlendCat.h"
#include "game/grid/ItemBox.h"
#include "game/money/TaskType.h"
#include "game/rules/StoreService.h"
#include "sdk/SDKMananger.h"
#include "sdk/core/Timer.h"
#include "sdk/net/StepNet.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace Parlor {

namespace {

constexpr int kNewRecordEnergy = 20;
constexpr int kFirstCity = 2;
constexpr int kLastCity = 4;
constexpr int kTutorialDone = 3;
constexpr int kFlagLevel = 4;         // the level whose first arrival switches `every` on
constexpr int kBonusLevel = 5;        // from this highest level a merge may offer the cat pop-up
constexpr int kLongRefillEnergy = 10; // from this energy a refill step takes twice as long

constexpr const char* kFullTip = "位置已满，请先合成猫";
constexpr const char* kCoolingTip = "稍等正在冷却";
constexpr const char* kCatLostTip = "位置已满，猫咪逃跑了！";
constexpr const char* kTopLevelTip = "已经是最高等级不能再合成";

engine::DateTime LocalNow() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->GetClock().Now() : engine::DateTime();
}

void SendTip(const std::string& text) {
    Notification n(LanternEvent::ShowTips);
    n.SetString("Tips", text);
    n.Send();
}

void SendTask(MoneySystem::TaskType type) {
    Notification n(LanternEvent::FulfilTask);
    n.SetItem("TaskType", type);
    n.Send();
}

} // namespace

// Init has to come before CoolDown, which reads the energy from the record. The chain starts even
// with full energy; its first tick then adds nothing and ends it.
DataService::DataService(GameConfig& config, StoreService& store) : config_(config), store_(store) {
    cityID_ = kFirstCity;
    Init(LocalNow());
    CoolDown();
}

// The handlers are bound to this object's address, so they must be gone before it is. A handler
// added in RegisterHandlers therefore needs its counterpart in UnregisterHandlers.
DataService::~DataService() {
    UnregisterHandlers();
    if (refillTimer_) refillTimer_->Destroy();
}

// A missing or rejected record is replaced by a new one installed at `now`. One left during the
// tutorial is replaced too but keeps its install time, so the day count in SetTime goes on.
void DataService::Init(engine::DateTime now) {
    std::shared_ptr<PlayerData> loaded = LoadRecord();
    if (!loaded) {
        CreateRecord(now);
    } else if (loaded->firstLogin != kTutorialDone) {
        // Left during the tutorial: start again from the beginning, keeping only the install time.
        const engine::DateTime installTime = loaded->installationTime;
        Utility::ClearingLocalData();
        CreateRecord(installTime);
    } else {
        playerData_ = std::move(loaded);
    }
    balanceInfoDictionary_.clear();
    for (int type : {0, 3}) {
        auto balance = std::make_shared<QM::BalanceInfo>();
        balance->awardType = type;
        balanceInfoDictionary_[type] = std::move(balance);
    }
    if (playerData_->exhibitionCat) speed_ = playerData_->exhibitionCat->speed;
    RegisterHandlers();
    isCompound_ = false;
}

void DataService::RegisterHandlers() {
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.AddNotification(LanternEvent::compound, DelMessageHandle::OfAddress(this, &DataService::Compound));
    bus.AddNotification(LanternEvent::container,
                        DelMessageHandle::OfAddress(this, &DataService::ItemBoxContainer));
    bus.AddNotification(LanternEvent::gridIdChange,
                        DelMessageHandle::OfAddress(this, &DataService::GridIdChange));
    bus.AddNotification(LanternEvent::buy, DelMessageHandle::OfAddress(this, &DataService::Buy));
    bus.AddNotification(LanternEvent::AddBoxCat, DelMessageHandle::OfAddress(this, &DataService::AddBoxCat));
    bus.AddNotification(LanternEvent::AddRecordCount,
                        DelMessageHandle::OfAddress(this, &DataService::RecordScenic));
    bus.AddNotification(LanternEvent::UserInfoUpdata,
                        DelMessageHandle::OfAddress(this, &DataService::UserInfoUpdata));
}

void DataService::UnregisterHandlers() {
    MessageDispacher& bus = MessageDispacher::Instance();
    bus.RemoveNotification(LanternEvent::compound, DelMessageHandle::OfAddress(this, &DataService::Compound));
    bus.RemoveNotification(LanternEvent::container,
                           DelMessageHandle::OfAddress(this, &DataService::ItemBoxContainer));
    bus.RemoveNotification(LanternEvent::gridIdChange,
                           DelMessageHandle::OfAddress(this, &DataService::GridIdChange));
    bus.RemoveNotification(LanternEvent::buy, DelMessageHandle::OfAddress(this, &DataService::Buy));
    bus.RemoveNotification(LanternEvent::AddBoxCat,
                           DelMessageHandle::OfAddress(this, &DataService::AddBoxCat));
    bus.RemoveNotification(LanternEvent::AddRecordCount,
                           DelMessageHandle::OfAddress(this, &DataService::RecordScenic));
    bus.RemoveNotification(LanternEvent::UserInfoUpdata,
                           DelMessageHandle::OfAddress(this, &DataService::UserInfoUpdata));
}

// ---- Purchase and energy ----

void DataService::Buy(Notification&) {
    // Refusals come in the order full grid, no energy, no cat on sale, and they return before any
    // energy is taken.
    PlayerData& pd = *playerData_;
    if (static_cast<int>(pd.entityList.size()) >= config_.config().maxCount) {
        SendTip(kFullTip);
        return;
    }
    if (pd.count <= 0) {
        UIManager::Instance().OpenUI(EnumUI::PopupReceivePanel, ObjectArgs{});
        SendTip(kCoolingTip);
        return;
    }
    std::shared_ptr<Entity> cat = store_.BuyEntity(pd.leve);
    if (!cat) {
        engine::Log::Error("data service: the store has no cat on sale; nothing was bought");
        return;
    }
    pd.count -= 1;
    pd.entityList.push_back(cat);

    Notification added(LanternEvent::addNewEntity);
    added.SetItem("newEntity", cat);
    added.SetInt("count", pd.count);
    added.Send();
    Notification energy(LanternEvent::itmeChange);
    energy.SetInt("count", pd.count);
    energy.Send();
    SendTask(MoneySystem::TaskType::purchase);
    Save();

    // True when this purchase took the energy from full to one below, the point where the chain
    // may have ended: with a MaxFrequency of 20, buying at 20 leaves 19, and 19 + 1 matches.
    // Further down the chain is still running.
    if (config_.config().MaxFrequency == pd.count + 1) CoolDown();
}

void DataService::CoolDown() {
    if (refillTimer_) return; // one chain at a time
    float interval = config_.config().BuyInterval;
    // The energy is read once, when a step begins. With a BuyInterval of 30, a step begun at 9
    // takes 30 and one begun at 10 takes 60, even if a purchase lowers the energy meanwhile.
    if (count() >= kLongRefillEnergy) interval *= 2;

    Notification n(LanternEvent::CoolDownTime);
    n.SetFloat("coolDownTime", interval);
    n.Send();

    std::weak_ptr<int> alive = alive_;
    refillTimer_ = QM::Timer::Create(
        interval, 1,
        [this, alive] {
            if (!alive.expired()) RefillTick();
        },
        true);
    refillTimer_->Start();
}

void DataService::RefillTick() {
    // The finished timer has to be cleared first: CoolDown returns at once while refillTimer_ is
    // set, and the chain would stop after one step.
    if (refillTimer_) {
        refillTimer_->Destroy();
        refillTimer_.reset();
    }
    if (count() >= config_.config().MaxFrequency) return; // full: the chain ends
    AddFrequency(1);
    CoolDown();
}

// Adds n without a cap. The maximum is tested in RefillTick, so a direct call can lift the energy
// above it.
void DataService::AddFrequency(int n) {
    playerData_->count += n;
    Notification energy(LanternEvent::itmeChange);
    energy.SetInt("count", playerData_->count);
    energy.Send();
    Save();
}

// ---- Granted cats, moves, give-aways ----

void DataService::AddBoxCat(Notification& message) {
    std::shared_ptr<Entity> cat = CatOf(message, "catData");
    if (!cat) return;
    PlayerData& pd = *playerData_;
    // A granted cat needs a free place but no energy. On a full grid it is dropped, not kept for
    // later.
    if (static_cast<int>(pd.entityList.size()) >= config_.config().maxCount) {
        SendTip(kCatLostTip);
        return;
    }
    pd.entityList.push_back(cat);
    Notification added(LanternEvent::addNewEntity);
    added.SetItem("newEntity", cat);
    added.Send();
    Save();
}

void DataService::GridIdChange(Notification&) { Save(); }

void DataService::ItemBoxContainer(Notification& message) {
    ItemBox* tile = TileOf(message, "dragItem");
    if (!tile || !tile->entity) return;
    // Compared by identity, not by level. Without this the record would still exhibit a cat that
    // has left the list.
    if (playerData_->exhibitionCat == tile->entity) playerData_->exhibitionCat = nullptr;
    RemoveCat(tile->entity);
    Save();
}

void DataService::UserInfoUpdata(Notification&) {}

// ---- Merge ----

void DataService::Compound(Notification& message) {
    PlayerData& pd = *playerData_;
    // Tutorial stages 0, 1 and 2 report guide steps 2, 7 and 8. This goes out before the tiles are
    // checked, so a refused merge reports its step as well.
    if (pd.firstLogin >= 0 && pd.firstLogin <= 2) {
        static constexpr int kGuideSteps[] = {2, 7, 8};
        Notification guide(LanternEvent::GuidanceCallback);
        guide.SetInt("GuiTY", kGuideSteps[pd.firstLogin]);
        guide.Send();
    }

    ItemBox* drag = TileOf(message, "dragItem");
    ItemBox* target = TileOf(message, "gridItem");
    // From here on a refusal sends the dragged tile back and leaves the record untouched.
    if (!drag || !target || !drag->entity || !target->entity) {
        if (drag) drag->ReturnToTheOrigin();
        return;
    }
    const int level = drag->entity->level;
    if (level >= config_.config().MaxLevel) {
        SendTip(kTopLevelTip);
        drag->ReturnToTheOrigin();
        return;
    }
    if (level != target->entity->level) {
        drag->ReturnToTheOrigin();
        return;
    }
    // Tested before the first change, because Upgrade returns null for an unknown level and its
    // result is used below without a check.
    if (!store_.GetEntity(level + 1)) {
        engine::Log::Error("data service: the catalogue has no cat of level " + std::to_string(level + 1));
        drag->ReturnToTheOrigin();
        return;
    }

    isCompound_ = true;
    const std::shared_ptr<Entity> dragCat = drag->entity;
    const std::shared_ptr<Entity> targetCat = target->entity;
    // Upgrade must run while both old cats are still in the list, because it counts the level-4
    // cats there. Removing them first would switch every_ off when the last two level-4 cats
    // merge, and that merge would send no pop-up message.
    std::shared_ptr<Entity> merged = Upgrade(level + 1);
    merged->gridId = targetCat->gridId;
    RemoveCat(dragCat);
    RemoveCat(targetCat);
    pd.spliceCount += 1;
    if (pd.exhibitionCat && (pd.exhibitionCat == dragCat || pd.exhibitionCat == targetCat))
        pd.exhibitionCat = merged;
    const int exhibitionCatChange = (drag->catCondition || target->catCondition) ? 1 : 0;
    const engine::Ref<ItemBox> targetRef(target);
    // The position is read before the removal message, whose handlers may change the tiles; for
    // the same reason the target is looked up again through its reference afterwards.
    const engine::Vec3 at = target->Owner().Transform().Position();

    Notification removeDrag(LanternEvent::removeItemBox);
    removeDrag.SetItem("removeItem", engine::Ref<ItemBox>(drag));
    removeDrag.Send();
    if (ItemBox* t = targetRef.Get()) t->Owner().SetActive(false);

    // The lists are already up to date and the record is saved below without waiting for the
    // effect, so quitting during the animation does not undo the merge.
    if (Effect_BlendCat* effect = MainPanelBase::blendCatAnim.Get()) {
        effect->SetCatObj(at, {dragCat->icon, targetCat->icon, merged->icon});
        std::weak_ptr<int> alive = alive_;
        effect->CallBack([this, alive, targetRef, merged, exhibitionCatChange] {
            if (!alive.expired()) CompoundEnd(targetRef, merged, exhibitionCatChange);
        });
    } else {
        engine::Log::Warning("data service: no merge effect on the main screen; the merge ends at once");
        CompoundEnd(targetRef, merged, exhibitionCatChange);
    }

    SendTask(MoneySystem::TaskType::compound);
    Save();
}

void DataService::CompoundEnd(const engine::Ref<ItemBox>& target, const std::shared_ptr<Entity>& merged,
                              int exhibitionCatChange) {
    // Cleared before sending, so one new highest level is announced once.
    if (IsUpCat_) {
        IsUpCat_ = false;
        Notification unlock(LanternEvent::MaxUpgrade);
        unlock.SetItem("UnlockEntity", merged);
        unlock.Send();
    }
    // Upgrade has already raised the highest level, so the merge that first reaches 5 can win too.
    // The draw succeeds 8 times in 100, and the panel gets a number from 3 to 6.
    if (playerData_->leve >= kBonusLevel && random2({8, 92}) == 0)
        UIManager::Instance().OpenUI(EnumUI::PopupCatPanel, ObjectArgs{engine::Random::Range(3, 7)});
    if (every_) Notification(LanternEvent::ISPopupRedCatLevel).Send();

    // The old tile goes before the merged cat is announced, because that cat carries the same
    // gridId.
    Notification removeTarget(LanternEvent::removeItemBox);
    removeTarget.SetItem("removeItem", target);
    removeTarget.Send();

    Notification upgrade(LanternEvent::Upgrade);
    upgrade.SetItem("newEntity", merged);
    upgrade.SetInt("count", playerData_->spliceCount);
    upgrade.SetInt("exhibitionCatChange", exhibitionCatChange);
    upgrade.Send();
    isCompound_ = false;
}

std::shared_ptr<Entity> DataService::Upgrade(int lv) {
    std::shared_ptr<Entity> cat = store_.GetEntity(lv);
    if (!cat) return nullptr;
    PlayerData& pd = *playerData_;
    pd.entityList.push_back(cat);
    // Goes off at the first merge that leaves fewer than two level-4 cats in this count. After the
    // first 4 has switched it on, a merge making a 2 counts one such cat and clears it, while a
    // merge making another 4 counts two and keeps it.
    if (every_ && !Compare()) every_ = false;
    // The cat is already in the list, so returning here skips only the highest-level bookkeeping:
    // during the tutorial that level does not move, and a level reached before is not new.
    if (pd.firstLogin <= 2 || pd.leve >= cat->level) return cat;
    pd.leve = lv;
    SDKMananger::instance().Track("猫咪最大等级", std::to_string(lv));
    if (lv == kFlagLevel) every_ = true;
    IsUpCat_ = true;
    return cat;
}

bool DataService::Compare() const {
    const auto& cats = playerData_->entityList;
    const auto fours =
        std::count_if(cats.begin(), cats.end(), [](const auto& c) { return c && c->level == kFlagLevel; });
    return fours < 2;
}

// Each pass draws anew from the weight still left. For {8, 92} a draw below 8 out of 100 gives 0,
// and anything else gives 1 without a second draw. For {1, 2, 3} index 1 wins with 5/6 times 2/5,
// which is 1/3. An empty list gives 0.
int DataService::random2(const std::vector<int>& weights) {
    if (weights.empty()) return 0;
    float total = 0;
    for (int w : weights) total += static_cast<float>(w);
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
        if (engine::Random::Range(0.0f, total) < static_cast<float>(weights[i])) return static_cast<int>(i);
        total -= static_cast<float>(weights[i]);
    }
    return static_cast<int>(weights.size() - 1);
}

// p is a chance in ten: 3 wins on the draws 0, 1 and 2, while 0 or less loses and 10 or more wins
// every time.
bool DataService::random(int p) { return engine::Random::Range(0, 10) < p; }

void DataService::AddCatEntity(const std::shared_ptr<Entity>& cat) { playerData_->entityList.push_back(cat); }

// Does nothing for a cat that is not in the list, and leaves saving to the caller.
void DataService::RemoveCat(const std::shared_ptr<Entity>& cat) {
    auto& cats = playerData_->entityList;
    auto it = std::find(cats.begin(), cats.end(), cat);
    if (it != cats.end()) cats.erase(it);
}

bool DataService::SpendMoney(int money) {
    int& counter = playerData_->property[0];
    // Negative amounts spend, positive ones earn. With a counter of 100, -120 is refused and
    // changes nothing, while -100 passes and leaves 0.
    if (money < 0 && -money > counter) return false;
    counter += money;
    Save();
    return true;
}

// ---- Journey ----

void DataService::RecordScenic(Notification&) {
    if (!Finish()) return; // the journey has ended
    PlayerData& pd = *playerData_;
    if (!pd.currentMap) {
        engine::Log::Error("data service: check-in without a current city");
        return;
    }
    const int checkIns = pd.GetRecordCount() + 1;
    pd.SetRecordCount(checkIns);
    const int spots = static_cast<int>(pd.currentMap->landmark.size());
    if (spots >= checkIns) Save();
    Notification(LanternEvent::ClockNodeUpdate).Send();

    // With three spots, check-ins 1 and 2 end here; the third does not and moves the journey on to
    // the next city.
    if (checkIns < spots) {
        Notification(LanternEvent::StepGauge).Send();
        return;
    }
    pd.currentCityID += 1;
    if (pd.currentCityID > kLastCity) {
        engine::Log::Info("已结束！！！通知主UI禁止打卡");
        Notification(LanternEvent::StartCatWalk).Send();
        return;
    }
    pd.currentMap = GetMap(pd.currentCityID);
    Notification(LanternEvent::MainPanelUpadte).Send();
    Notification city(LanternEvent::UPCrtyName);
    city.SetString("UPCrtyName", pd.currentMap ? pd.currentMap->name : std::string());
    city.SetInt("UPCrtyClick", 1);
    city.Send();
    Save();
    Notification(LanternEvent::StepGauge).Send();
}

// True means that check-ins are still possible, whatever the name suggests: in a city before the
// last, or in the last while its count is below its number of landmarks. Without a map it is
// false.
bool DataService::Finish() {
    PlayerData& pd = *playerData_;
    if (!pd.currentMap) return false;
    if (pd.currentMap->level < kLastCity) return true;
    return pd.GetRecordCount() < static_cast<int>(pd.currentMap->landmark.size());
}

void DataService::SetTime() {
    // Signed: an install time in the future (a clock set back) gives no day.
    const int days = (LocalNow() - playerData_->installationTime).Days();
    if (days < 1) return;
    if (QM::StepNet* step = QM::StepNet::Instance.Get())
        step->TrackActivated(6);
    else
        engine::Log::Warning("data service: no activation client; next-day step 6 not reported");
}

// Amounts are written into existing entries, so holders of those objects see the new values. A 0
// for type 0 is skipped: 50 stays 50, while another type would take the 0. A type without an entry
// adopts the passed object itself.
void DataService::SetBalances(const std::vector<std::shared_ptr<QM::BalanceInfo>>& balances) {
    for (const auto& balance : balances) {
        if (!balance) continue;
        if (balance->awardType == 0 && balance->amount == 0) continue;
        auto& entry = balanceInfoDictionary_[balance->awardType];
        if (!entry) entry = balance;
        entry->amount = balance->amount;
    }
}

std::shared_ptr<PlayerData> DataService::LoadRecord() {
    std::shared_ptr<PlayerData> record = Utility::Load<PlayerData>(kSaveName);
    if (!record) return nullptr;
    const std::string problem = record->Problem(config_.config().maxCount, config_.config().MaxLevel);
    if (problem.empty()) return record;
    // A record with a problem is set aside together with the reason, and the null result makes
    // Init create a new one.
    Utility::SetAside(kSaveName, problem);
    return nullptr;
}

void DataService::CreateRecord(engine::DateTime installTime) {
    auto record = std::make_shared<PlayerData>();
    record->CAIS = 0;
    record->count = kNewRecordEnergy;
    record->installationTime = installTime;
    record->firstLogin = 0;
    record->currentCityID = kFirstCity;
    record->clockCount = 0;
    record->drawAwardCount = 0;
    // GetMap appends one more zero below, which puts the first city's counter at index 2, equal to
    // its ID; later cities append theirs in turn.
    record->recordCount = {0, 0};
    if (std::shared_ptr<Entity> first = store_.GetEntity(1)) {
        first->gridId = 0;
        record->entityList.push_back(std::move(first));
    } else {
        engine::Log::Error("data service: the catalogue has no level-1 cat for a new record");
    }
    record->spliceCount = 0;
    record->leve = 1;
    record->music = 0;
    record->soundEffects = 0;
    playerData_ = record; // GetMap appends to the check-in list of the current record
    record->currentMap = GetMap(kFirstCity);
    record->property = {{0, 0}, {1, 0}};
    record->step = 0;
    record->exhibitionCat = nullptr;
    record->iDCardNo.reset();
    Save();
}

// Builds the city whose level is index, or gives null. It also appends a check-in counter to the
// current record and clears clockCount, so it is not a plain lookup: a second call for the same
// city would shift the counters of later ones.
std::shared_ptr<EntityMap> DataService::GetMap(int index) {
    const std::shared_ptr<Map> map = config_.GetConfig<Map>();
    if (!map || static_cast<int>(map->map.size()) < index) return nullptr;
    std::shared_ptr<Scenic> row;
    for (const auto& city : map->map)
        if (city && city->level == index) {
            row = city;
            break;
        }
    if (!row) return nullptr;

    auto city = std::make_shared<EntityMap>();
    city->id = row->id;
    city->level = row->level;
    city->name = row->place;
    if (playerData_) {
        playerData_->recordCount.push_back(0);
        playerData_->clockCount = 0;
    }

    // Pieces that are not whole numbers or match no landmark are skipped, so the number of spots
    // RecordScenic works with is the number found here.
    for (const std::string& piece : Map::LandmarkIds(*row))
        if (const std::optional<int> id = ParseWholeNumber(piece))
            if (std::shared_ptr<Landmark> spot = map->FindLandmark(*id))
                city->landmark.push_back(std::move(spot));

    if (const std::shared_ptr<Strategy> quiz = config_.GetConfig<Strategy>())
        for (const auto& item : quiz->strategy)
            if (item && item->level == index) city->strategyList.push_back(item);
    return city;
}

// Duration drops the sign, so the order of the arguments does not matter: an end two days before
// the start gives 2, where the signed difference in SetTime would give -2.
int DataService::GetSubDays(engine::DateTime start, engine::DateTime end) {
    return (end - start).Duration().Days();
}

// Carries no amounts; those are stored through SetBalances.
void DataService::UpdataBalance() { Notification(LanternEvent::UpdataBalance).Send(); }

// False without a record as well as when the write reports failure.
bool DataService::Save() const { return playerData_ && Utility::Save(playerData_, kSaveName); }

} // namespace Parlor
