/*
 * Sends award claims until the server reports that they are used up, and parses the game's state
 * text into a map. Init asks for the state and hands its text to ReadEntries; GetGameAward sends a
 * claim, and its reply may set `finish`, which stops later calls at the top. Both replies hold
 * only a weak pointer, so a pending request does not keep the system alive.
 */
#include "game/money/GameBubble__Timing.h"

#include "engine/platform/Log.h"
#include "game/data/NumberText.h"
#include "game/money/GameClient.h"
#include "sdk/net/game/GameData.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace MoneySystem {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A decimal number with "." (never the process locale), nothing around it but blanks.
std::optional<float> ParseFloat(std::string_view s) {
    s = Trim(s);
    // from_chars takes a minus sign but no plus, so "+5.5" must lose its plus to be read as 5.5.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check refuses a number with text after it, such as "5x". isfinite is needed because
    // from_chars also accepts "inf" and "nan".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void Malformed(const std::string& text, const char* why) {
    engine::Log::Warning(std::string("GameBubble__timing: state text \"") + text + "\" " + why +
                         "; the rest is ignored");
}

} // namespace

void GameBubble__Timing::Init(const std::optional<std::string>&) {
    std::weak_ptr<GameBubble__Timing> self = weak_from_this();
    GameClient::FetchGameInfo(GameCode,
                              [self](bool success, const std::optional<std::string>&,
                                     const std::optional<std::string>&, std::shared_ptr<QM::GameData> data) {
                                  auto timing = self.lock();
                                  if (!timing || !success || !data || !data->extensions) return;
                                  const nlohmann::json& state = data->extensions->GameBubble__timing;
                                  // A state that is no object yields end() without a lookup, so
                                  // the next line handles it and a missing "json" member alike.
                                  auto text = state.is_object() ? state.find("json") : state.end();
                                  if (text == state.end() || !text->is_string()) return;
                                  timing->ReadEntries(text->get<std::string>());
                              });
}

void GameBubble__Timing::ReadEntries(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty()) {
        if (rest.front() != '{') return Malformed(text, "has an entry without \"{\"");
        const std::size_t close = rest.find('}');
        if (close == std::string_view::npos) return Malformed(text, "has an entry without \"}\"");
        const std::string_view entry = rest.substr(1, close - 1);
        const std::size_t comma = entry.find(',');
        // An empty entry "{}" fails here for lack of a comma, and "{1,5,6}" for having two.
        if (comma == std::string_view::npos || entry.find(',', comma + 1) != std::string_view::npos)
            return Malformed(text, "has an entry that is not one key and one value");
        const std::optional<int> key = Parlor::ParseWholeNumber(entry.substr(0, comma));
        const std::optional<float> value = ParseFloat(entry.substr(comma + 1));
        if (!key || !value) return Malformed(text, "has an entry that is not a whole key and a number");
        // emplace does not overwrite: a repeated key keeps its first value, and the entries read
        // before it stay in the map.
        if (!Dictionary.emplace(*key, *value).second) return Malformed(text, "repeats a key");
        // The "}" is the last or second-to-last character: done. Otherwise skip it and its separator.
        if (close + 2 >= rest.size()) return;
        // In "{1,5},{2,5.5}" the first "}" is at index 4, so 6 characters go and "{2,5.5}" is
        // left. There "}" is at 6, and 6 + 2 exceeds the length 7, which ends the reading. The
        // separator may be any character.
        rest.remove_prefix(close + 2);
    }
}

void GameBubble__Timing::GetGameAward() {
    if (finish) return;
    engine::Log::Info("GameBubble__timing claim");
    std::weak_ptr<GameBubble__Timing> self = weak_from_this();
    GameClient::FetchGameAward(GameCode, [self](bool success, const std::optional<std::string>&,
                                                const std::optional<std::string>& errMsg,
                                                std::shared_ptr<QM::GameData>) {
        // Only a failure whose message contains the used-up text closes the claims. Other
        // failures, such as a missing network object, leave the next call free to try again.
        if (success || !errMsg || errMsg->find(UsedUp) == std::string::npos) return;
        if (auto timing = self.lock()) timing->finish = true;
    });
}

} // namespace MoneySystem
