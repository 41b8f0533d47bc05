#pragma once
// The data service: owns the loaded save record and carries out the game's rules on it, saving the
// record after every change: buying cats with free-purchase energy and refilling that energy on SDK
// timers, granted cats, moves, give-aways and merges (answered on the message bus), the journey's
// check-ins and the balance table the servers report.
//
// Bus handlers are registered in Init (100, 103, 104, 105, 136, 112, 119) and removed when the service
// is destroyed. Tiles travel on the bus as engine::Ref<ItemBox> (a plain ItemBox* is accepted too), cats
// as std::shared_ptr<Entity>.
//
// Energy refill: one chain of one-shot SDK timer steps at a time; arming a step while one is pending
// does nothing, so overlapping purchases never double the rate. Each step adds 1 while the energy is
// below MaxFrequency and then arms the next; a step that finds the energy full ends the chain.
//
// Loading: a missing file, a file the save format cannot read, and a record whose values do not fit the
// configured grid and catalogue (PlayerData::Problem; such a file is moved aside as
// "PlayerData.dat.corrupt" with an error log) all give a new record. A record saved before the tutorial
// was finished (firstLogin not 3) wipes all local data and restarts with a new record that keeps only
// the old install time.
#include "engine/core/Object.h"
#include "engine/platform/DateTime.h"
#include "game/data/EntityMap.h"
#include "game/data/PlayerData.h"
#include "sdk/net/account/BalanceInfo.h"

#include <map>
#include <memory>
#include <vector>

class Notification;

namespace QM {
class Timer;
}

namespace Parlor {

class GameConfig;
class ItemBox;
class StoreService;

class DataService {
  public:
    using BalanceTable = std::map<int, std::shared_ptr<QM::BalanceInfo>>;

    // The configuration and the store must outlive the service. Runs Init with the local date and time
    // of the live runtime's clock, then arms one energy refill step.
    DataService(GameConfig& config, StoreService& store);
    // Removes the bus handlers and the pending refill step.
    ~DataService();
    DataService(const DataService&) = delete;
    DataService& operator=(const DataService&) = delete;

    // Loads or creates the save record (`now` is the install time of a new record), makes the balance
    // table afresh, takes the walking cat's speed, registers the bus handlers and clears isCompound.
    void Init(engine::DateTime now);

    // Bus handlers. Buy (105): one cat from the store for one energy. AddBoxCat (136): a granted cat
    // ("catData") when there is room. GridIdChange (104): saves a move. ItemBoxContainer (103): removes
    // the given-away tile's cat. Compound (100): merges "dragItem" into "gridItem". RecordScenic (112):
    // one check-in. UserInfoUpdata (119): nothing.
    void Buy(Notification& message);
    void AddBoxCat(Notification& message);
    void GridIdChange(Notification& message);
    void ItemBoxContainer(Notification& message);
    void Compound(Notification& message);
    void RecordScenic(Notification& message);
    void UserInfoUpdata(Notification& message);

    // Arms one refill step (30 s, 60 s when the energy is 10 or more; sends 145), unless one is pending.
    void CoolDown();
    // Whether a refill step is armed and has not fired yet.
    bool RefillPending() const { return refillTimer_ != nullptr; }
    // Adds n to the energy (no upper bound), sends 109 with the new count and saves.
    void AddFrequency(int n);
    // A copy of the catalogue cat of level `lv`, appended to the cat list; raises the highest level
    // (outside the tutorial) and keeps the level-4 flag. Null when the catalogue has no such cat.
    std::shared_ptr<Entity> Upgrade(int lv);
    // False when the cat list holds two or more level-4 cats.
    bool Compare() const;
    // An index chosen by weight (the last when no earlier one was chosen); 0 for an empty list.
    static int random2(const std::vector<int>& weights);
    // True when an integer drawn from 0 to 9 is below p.
    static bool random(int p);
    void AddCatEntity(const std::shared_ptr<Entity>& cat);
    void RemoveCat(const std::shared_ptr<Entity>& cat);
    // Adds `money` to the money counter (property key 0) and saves; a withdrawal larger than the counter
    // is refused (false).
    bool SpendMoney(int money);

    // The level-4 flag: while on, every merge end sends 132.
    bool every() const { return every_; }
    // The merge in progress reached a new highest level.
    bool IsUpCat() const { return IsUpCat_; }

    // Whether check-ins may continue: true below city 4; in city 4 while its check-ins are fewer than
    // its spots.
    bool Finish();
    // Reports activation step 6 when at least one whole day lies between the install time and now (a
    // clock set back does not count).
    void SetTime();
    // Takes server balances into the balance table by award type; a zero coin balance (type 0) is
    // skipped, unknown types are added. Null entries are ignored.
    void SetBalances(const std::vector<std::shared_ptr<QM::BalanceInfo>>& balances);
    // Award type -> balance; entries 0 (coins) and 3 (gold ingots) exist from Init.
    const BalanceTable& BalanceInfoDictionary() const { return balanceInfoDictionary_; }
    BalanceTable& BalanceInfoDictionary() { return balanceInfoDictionary_; }

    const std::shared_ptr<PlayerData>& playerData() const { return playerData_; }
    // The record's highest level and energy.
    int level() const { return playerData_ ? playerData_->leve : 1; }
    int count() const { return playerData_ ? playerData_->count : 0; }

    bool isCompound() const { return isCompound_; }
    void isCompound(bool v) { isCompound_ = v; }
    float speed() const { return speed_; }
    void speed(float v) { speed_ = v; }
    float currentSpeed() const { return currentSpeed_; }
    void currentSpeed(float v) { currentSpeed_ = v; }
    int cityID() const { return cityID_; }

    // Builds the record of city `index` (the first map row of that number) with its scenic spots and
    // quiz items, appends a 0 to the save record's check-in list and sets its clockCount to 0. Null
    // (and the save record untouched) when the map has fewer rows than `index` or no row of that number.
    std::shared_ptr<EntityMap> GetMap(int index);

    // Whole days between two date-times, whichever comes first (25 hours give 1, 23 hours 0).
    static int GetSubDays(engine::DateTime start, engine::DateTime end);

    // Sends message 125: the main screen redraws its balance counters.
    void UpdataBalance();

    // Writes the save record as "PlayerData"; false when it could not be written.
    bool Save() const;

    static constexpr const char* kSaveName = "PlayerData";

  private:
    // A new record, made current and saved.
    void CreateRecord(engine::DateTime installTime);
    // The saved record, or null when there is none or it cannot be used (then moved aside).
    std::shared_ptr<PlayerData> LoadRecord();

    GameConfig& config_;
    StoreService& store_;

    void RegisterHandlers();
    void UnregisterHandlers();
    // One refill step has fired: its timer goes, then the energy may rise and the next step is armed.
    void RefillTick();
    // The end of a merge, run when the merge effect ends.
    void CompoundEnd(const engine::Ref<ItemBox>& target, const std::shared_ptr<Entity>& merged,
                     int exhibitionCatChange);

    BalanceTable balanceInfoDictionary_;
    std::shared_ptr<PlayerData> playerData_;
    float currentSpeed_ = 0;
    bool isCompound_ = false;
    float speed_ = 0;
    int cityID_ = 2;
    bool every_ = false;
    bool IsUpCat_ = false;
    std::shared_ptr<QM::Timer> refillTimer_;
    // Callbacks held by timers and the merge effect check this to know the service still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Parlor
