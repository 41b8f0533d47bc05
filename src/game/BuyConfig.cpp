/*
 * Turns the comma-separated texts of a BuyConfig into integers. Init sends each text through
 * ParsePiece or ParseList, and either one throws std::invalid_argument naming the field at the
 * first bad piece. The int_ fields are assigned only after all parsing and the length check have
 * passed, so a failed Init leaves them as they were.
 */
#include "game/BuyConfig.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace Parlor {

namespace {

// One decimal integer, blanks around it and one leading sign allowed (as the table's texts were written
// by hand).
int ParsePiece(std::string_view piece, std::string_view field) {
    std::string_view s = piece;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end test rejects trailing text such as "12x", and ec catches values that do not fit an
    // int.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw std::invalid_argument(std::string(field) + ": \"" + std::string(piece) +
                                    "\" is not a decimal integer");
    return value;
}

std::vector<int> ParseList(const std::string& text, std::string_view field) {
    std::vector<int> out;
    std::string_view rest = text;
    while (true) {
        std::size_t comma = rest.find(',');
        // "5,10" gives 5 then 10. An empty text or a trailing comma yields an empty piece, which
        // throws.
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
    // Unequal lengths would leave a level without a weight, or the reverse.
    if (levels.size() != weights.size())
        throw std::invalid_argument("buylevel has " + std::to_string(levels.size()) +
                                    " entries but weight has " + std::to_string(weights.size()));
    int_level = parsedLevel;
    int_buylevel = std::move(levels);
    int_weight = std::move(weights);
}

} // namespace Parlor
