/*
 * Turns the texts of one buy-table row into numbers. Init sends the level straight to ParsePiece
 * and both lists through ParseList, which calls ParsePiece for each part between commas.
 */
#include "game/data/BuyConfig.h"

#include "game/data/NumberText.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Parlor {

namespace {

// One decimal integer, blanks around it and one leading sign allowed (as the table's texts were written
// by hand).
int ParsePiece(std::string_view piece, std::string_view field) {
    if (std::optional<int> value = ParseWholeNumber(piece)) return *value;
    throw std::invalid_argument(std::string(field) + ": \"" + std::string(piece) +
                                "\" is not a decimal integer");
}

std::vector<int> ParseList(const std::string& text, std::string_view field) {
    std::vector<int> out;
    std::string_view rest = text;
    // "3,4" gives 3, then 4, where no comma is left and the loop ends. An empty text or a trailing
    // comma produces an empty piece, which ParsePiece rejects.
    while (true) {
        std::size_t comma = rest.find(',');
        out.push_back(ParsePiece(rest.substr(0, comma), field));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

} // namespace

void BuyConfig::Init() {
    int parsedLevel = ParsePiece(level, "level");
    std::vector<int> levels = ParseList(buylevel, "buylevel");
    std::vector<int> weights = ParseList(weight, "weight");
    if (levels.size() != weights.size())
        throw std::invalid_argument("buylevel has " + std::to_string(levels.size()) +
                                    " entries but weight has " + std::to_string(weights.size()));
    // Assigned only after every check has passed, so a failed Init keeps the earlier values.
    int_level = parsedLevel;
    int_buylevel = std::move(levels);
    int_weight = std::move(weights);
}

} // namespace Parlor
