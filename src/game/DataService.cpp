/*
 * Gives the game a usable save record and builds the city records that go into it. The constructor
 * runs Init, which takes the record from LoadRecord or has CreateRecord make one, so playerData_
 * is set once Init returns. CreateRecord calls GetMap for the first city, and GetMap in turn
 * writes to the current record, which ties the order of steps in CreateRecord. Cats come from the
 * store, while city, spot and quiz rows come from the configuration.
 */
#include "game/DataService.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "framework/LanternEvent.h"
#include "framework/Notification.h"
#include "framework/Utility.h"
#include "game/GameConfig.h"
#include "game/Map.h"
#include "game/StoreService.h"
#include "game/Strategy.h"

#include <charconv>
#include <string>
#include <string_view>

namespace Parlor {

namespace {

constexpr int kNewRecordEnergy = 20;
constexpr int kFirstCity = 2;
constexpr int kTutorialDone = 3;

// Without a live runtime there is no clock to ask, so the result is a default DateTime.
engine::DateTime LocalNow() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->GetClock().Now() : engine::DateTime();
}

// Returns false for blank text, trailing characters and values outside int. Only spaces are
// trimmed, not tabs.
bool ParseInt(std::string_view text, int& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

DataService::DataService(GameConfig& config, StoreService& store) : config_(config), store_(store) {
    cityID_ = kFirstCity;
    // Init reads config_ and store_, so it can run only after the initializer list has bound both.
    Init(LocalNow());
    // Next round: start one energy refill step (CoolDown) here.
}

void DataService::Init(engine::DateTime now) {
    std::shared_ptr<PlayerData> loaded = LoadRecord();
    if (!loaded) {
        CreateRecord(now);
    } else if (loaded->firstLogin != kTutorialDone) {
        // Left during the tutorial: start again from the beginning, keeping only the install time.
        const engine::DateTime installTime = loaded->installationTime;
        // The wipe has to come before CreateRecord, which saves the new record; the other way
        // round, that save would be wiped too.
        Utility::ClearingLocalData();
        CreateRecord(installTime);
    } else {
        playerData_ = std::move(loaded);
    }
    // Next round: make the balance table afresh here.
    if (playerData_->exhibitionCat) speed_ = playerData_->exhibitionCat->speed;
    // Next round: register the bus handlers here, in the order 100, 103, 104, 105, 136, 112, 119.
    isCompound_ = false;
}

std::shared_ptr<PlayerData> DataService::LoadRecord() {
    std::shared_ptr<PlayerData> record = Utility::Load<PlayerData>(kSaveName);
    if (!record) return nullptr;
    // An empty problem text means the record fits the configured limits. Otherwise the file is set
    // aside under that text, and the null result makes Init create a new record.
    const std::string problem = record->Problem(config_.config().maxCount, config_.config().MaxLevel);
    if (problem.empty()) return record;
    Utility::SetAside(kSaveName, problem);
    return nullptr;
}

void DataService::CreateRecord(engine::DateTime installTime) {
    auto record = std::make_shared<PlayerData>();
    record->CAIS = 0;
    record->count = kNewRecordEnergy;
    record->installationTime = installTime;
    // Differs from kTutorialDone, so if this record is loaded again with the value unchanged, Init
    // discards it and starts over.
    record->firstLogin = 0;
    record->currentCityID = kFirstCity;
    record->clockCount = 0;
    record->drawAwardCount = 0;
    // GetMap below appends one more 0, so a new record is saved with three zeros.
    record->recordCount = {0, 0};
    // Without a level-1 cat the record is still completed and saved, with an empty entityList.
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
    // Each successful call appends another 0, so asking twice for the same city adds two entries.
    if (playerData_) {
        playerData_->recordCount.push_back(0);
        playerData_->clockCount = 0;
    }

    std::string_view ids = row->landmarks;
    while (!ids.empty()) {
        const std::size_t comma = ids.find(',');
        const std::string_view piece = ids.substr(0, comma);
        // Cuts the piece just read off the list: "3,x,7" leaves "x,7", then "7", then nothing. The
        // piece "x" is skipped, and spots are added in the order of the ids, not of the landmark
        // table.
        ids = comma == std::string_view::npos ? std::string_view() : ids.substr(comma + 1);
        int id = 0;
        if (!ParseInt(piece, id)) continue;
        for (const auto& spot : map->landmark)
            if (spot && spot->id == id) {
                city->landmark.push_back(spot);
                break;
            }
    }

    if (const std::shared_ptr<Strategy> quiz = config_.GetConfig<Strategy>())
        for (const auto& item : quiz->strategy)
            if (item && item->level == index) city->strategyList.push_back(item);
    return city;
}

int DataService::GetSubDays(engine::DateTime start, engine::DateTime end) {
    return (end - start).Duration().Days();
}

void DataService::UpdataBalance() { Notification(LanternEvent::UpdataBalance).Send(); }

// With no record loaded this gives false without touching the file.
bool DataService::Save() const { return playerData_ && Utility::Save(playerData_, kSaveName); }

} // namespace Parlor
