#pragma once
// The player's saved progress, one record in the save file "PlayerData": the cats on the grid and the
// walking cat, the highest level, the free-purchase energy, the journey position and check-ins, the sound
// switches, the tutorial stage and the install time. The data service loads or creates it and saves it
// after every change. A default-made record is all zeros and empty; the data service fills a new one.
//
// `exhibitionCat` is null or one of the records of `entityList` (by identity); the save format keeps the
// sharing, so after a load the walking cat is again that element. Members are declared in stored order.
#include "engine/platform/DateTime.h"
#include "game/data/Entity.h"
#include "game/data/EntityMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Parlor {

class PlayerData {
  public:
    std::int32_t spliceCount = 0;                    // successful merges
    std::int32_t leve = 0;                           // highest cat level reached
    std::int32_t count = 0;                          // free-purchase energy (cat coins)
    std::vector<std::shared_ptr<Entity>> entityList; // the cats on the grid
    std::shared_ptr<Entity> exhibitionCat;           // the walking cat, or null
    std::map<std::int32_t, std::int32_t> property;   // key 0: money counter
    std::int32_t CAIS = 0;                           // 1 once the real-name check has passed
    std::shared_ptr<EntityMap> currentMap;           // the current city
    std::optional<std::string> iDCardNo;             // none until the real-name check
    std::int32_t currentCityID = 0;                  // the current city's number
    std::int32_t music = 0;                          // 0 on, 1 off
    std::int32_t soundEffects = 0;                   // 0 on, 1 off
    std::int32_t clockCount = 0;                     // scenic spot of the current city the cat heads for
    std::vector<std::int32_t> recordCount;           // check-ins per city number
    float step = 0;                                  // metres walked over the whole journey
    std::int32_t drawAwardCount = 0;                 // ticket bubbles claimed
    std::int32_t firstLogin = 0;                     // tutorial stage: 0 new, 1 and 2 in it, 3 finished
    engine::DateTime installationTime;               // local time the first record of this install was made

    // The check-ins of the current city. Both first clamp `currentCityID` to an index of `recordCount`
    // (past the end: the last index, which is kept). With an empty list the getter gives 0 and the
    // setter stores nothing.
    int GetRecordCount();
    void SetRecordCount(int value);

    // Why the record cannot be used by a grid of `maxCount` cells and cats of levels 1 to `maxLevel`,
    // or an empty text when it can: a null or repeated cat record, too many cats, a cell outside the
    // grid or taken twice, a cat or highest level outside 1..maxLevel, a walking cat that is not one of
    // the cats, no check-in list, a negative city number, or a missing city record or entry in it.
    std::string Problem(int maxCount, int maxLevel) const;

    template <class Archive> void Serialize(Archive& ar) {
        ar(spliceCount, leve, count, entityList, exhibitionCat, property, CAIS, currentMap, iDCardNo,
           currentCityID, music, soundEffects, clockCount, recordCount, step, drawAwardCount, firstLogin,
           installationTime);
    }

  private:
    bool ClampCity();
};

} // namespace Parlor
