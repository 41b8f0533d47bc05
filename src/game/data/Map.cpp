/*
 * Splits a city's landmark text into ids and finds spots by a linear scan.
 */
#include "game/data/Map.h"

#include <string_view>

namespace Parlor {

std::vector<std::string> Map::LandmarkIds(const Scenic& city) {
    std::vector<std::string> ids;
    // Without this test an empty text would yield one empty id. Empty parts elsewhere are kept:
    // "3,,5" gives "3", "" and "5".
    if (city.landmarks.empty()) return ids;
    std::string_view rest = city.landmarks;
    while (true) {
        const std::size_t comma = rest.find(',');
        ids.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return ids;
}

std::shared_ptr<Landmark> Map::FindLandmark(int id) const {
    for (const auto& spot : landmark)
        if (spot && spot->id == id) return spot;
    return nullptr;
}

} // namespace Parlor
