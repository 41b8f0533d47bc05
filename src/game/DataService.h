#pragma once
// The data service: owns the loaded save record and carries out the game's rules on it, saving the
// record after every change. This part: creation, loading or creating the record, the city records of
// the journey map and the day count between two date-times.
//
// Loading: a missing file, a file the save format cannot read, and a record whose values do not fit the
// configured grid and catalogue (PlayerData::Problem; such a file is moved aside as
// "PlayerData.dat.corrupt" with an error log) all give a new record. A record saved before the tutorial
// was finished (firstLogin not 3) wipes all local data and restarts with a new record that keeps only
// the old install time.
#include "engine/DateTime.h"
#include "game/EntityMap.h"
#include "game/PlayerData.h"

#include <memory>

namespace Parlor {

class GameConfig;
class StoreService;

class DataService {
  public:
    // The configuration and the store must outlive the service. Runs Init with the local date and time
    // of the live runtime's clock.
    DataService(GameConfig& config, StoreService& store);

    // Loads or creates the save record (`now` is the install time of a new record), takes the walking
    // cat's speed and clears isCompound.
    void Init(engine::DateTime now);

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

    // Next round: the balance table (award type -> balance), made afresh by Init.
    std::shared_ptr<PlayerData> playerData_;
    float currentSpeed_ = 0;
    bool isCompound_ = false;
    float speed_ = 0;
    int cityID_ = 2;
};

} // namespace Parlor
