/*
 * Reads and writes the check-in count of the current city, and tests a whole save record for use
 * by the grid. Both accessors go through ClampCity, which pulls the stored city number into the
 * list before it serves as an index, so even a read may change `currentCityID`. Problem changes
 * nothing and returns a text for the first rule broken, or an empty one.
 */
#include "game/data/PlayerData.h"

#include <algorithm>
#include <set>
#include <string>

namespace Parlor {

bool PlayerData::ClampCity() {
    // With an empty list `last` would be -1, and std::clamp is undefined when the upper bound lies
    // below the lower.
    if (recordCount.empty()) return false;
    const int last = static_cast<int>(recordCount.size()) - 1;
    currentCityID = std::clamp(currentCityID, 0, last);
    return true;
}

int PlayerData::GetRecordCount() {
    if (!ClampCity()) return 0;
    return recordCount[static_cast<std::size_t>(currentCityID)];
}

void PlayerData::SetRecordCount(int value) {
    if (!ClampCity()) return;
    recordCount[static_cast<std::size_t>(currentCityID)] = value;
}

std::string PlayerData::Problem(int maxCount, int maxLevel) const {
    if (static_cast<int>(entityList.size()) > maxCount)
        return std::to_string(entityList.size()) + " cats, at most " + std::to_string(maxCount);
    if (leve < 1 || leve > maxLevel) return "highest level " + std::to_string(leve);
    std::set<const Entity*> records;
    std::set<int> cells;
    for (const auto& cat : entityList) {
        if (!cat) return "a null cat";
        if (!records.insert(cat.get()).second) return "one cat record listed twice";
        if (cat->gridId < 0 || cat->gridId >= maxCount) return "cell " + std::to_string(cat->gridId);
        if (!cells.insert(cat->gridId).second) return "cell " + std::to_string(cat->gridId) + " taken twice";
        if (cat->level < 1 || cat->level > maxLevel) return "cat level " + std::to_string(cat->level);
    }
    if (exhibitionCat && !records.contains(exhibitionCat.get())) return "the walking cat is not on the grid";
    if (recordCount.empty()) return "no check-in list";
    // A number past the end passes here, since ClampCity pulls it back: 7 with three entries
    // becomes 2.
    if (currentCityID < 0) return "city " + std::to_string(currentCityID);
    if (!currentMap) return "no current city";
    if (std::ranges::any_of(currentMap->landmark, [](const auto& p) { return !p; }))
        return "a null scenic spot";
    if (std::ranges::any_of(currentMap->strategyList, [](const auto& p) { return !p; }))
        return "a null quiz item";
    return {};
}

} // namespace Parlor
