#pragma once
// The reward games of the server, as data (tools/devserver/games.json):
//
//   {"version": "...",
//    "balances": [{"awardType": 0, "currency": "GOLD", "initial": 0}, ...],
//    "dailyTasks": [ ...the daily-task list, sent as it stands... ],
//    "games": {"<game code>": {
//        "extensionKey": "<member of the reply's extensions>",   (default: none)
//        "state": { ...the state extension... },                 (default: {})
//        "todayCountKey": "<state member set to today's paid claims>",
//        "awards": [{"name": "...", "match": {"<field>": "<text>" | "*"}, "awardType": 0,
//                    "currency": "GOLD", "amount": 500 | [min, max], "dailyLimit": 30}],
//        "counters": [{"name": "<state member>", "field": "<extension field>", "initial": 0,
//                      "amount": 1 | [min, max], "max": 3000}],
//        "limitMessage": "..."}}}
//
// A claim pays the first award whose every "match" field is set in the request's extensions (a set
// field is a non-empty text or a number; "*" takes any value, other texts must be equal); an award
// without "match" always matches. Amounts are in the unit of the award's balance type; a range draws a
// whole number from min to max, both included. "dailyLimit" (0: none) caps that award's payouts per
// day. A counter grows by its amount times the whole number sent in its field, up to "max" (0: none),
// and is shown in the state extension as text.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

struct AmountRange {
    double min = 0;
    double max = 0;
};

struct BalanceKind {
    int awardType = 0;
    std::string currency;
    double initial = 0;
};

struct AwardRule {
    std::string name;
    std::vector<std::pair<std::string, std::string>> match;
    int awardType = 0;
    std::string currency;
    AmountRange amount;
    int dailyLimit = 0;
};

struct CounterRule {
    std::string name;
    std::string field;
    double initial = 0;
    AmountRange amount;
    double max = 0;
};

struct GameRules {
    std::string code;
    std::string extensionKey;
    nlohmann::json state = nlohmann::json::object();
    std::string todayCountKey;
    std::vector<AwardRule> awards;
    std::vector<CounterRule> counters;
    std::string limitMessage;
};

class GameTable {
  public:
    // Nullopt with the reason in `error` ("<where>: <what>", where is a path such as
    // games.GameBubble.awards[0].amount) when the text is not such a table.
    static std::optional<GameTable> Parse(std::string_view text, std::string& error);
    // As Parse, the error prefixed with the file name; also when the file cannot be read.
    static std::optional<GameTable> Load(const std::filesystem::path& file, std::string& error);

    const GameRules* Find(const std::string& code) const;
    const std::vector<GameRules>& Games() const { return games_; }
    const std::vector<BalanceKind>& Balances() const { return balances_; }
    const BalanceKind* Balance(int awardType) const;
    const nlohmann::json& DailyTasks() const { return dailyTasks_; }
    const std::string& Version() const { return version_; }

  private:
    std::string version_;
    std::vector<BalanceKind> balances_;
    nlohmann::json dailyTasks_ = nlohmann::json::array();
    std::vector<GameRules> games_;
};

} // namespace devserver
