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
//        "awards": [{"name": "...", "match": {"<field>": "<text>" | "*" | ["<text>", ...]},
//                    "unset": ["<field>", ...], "awardType": 0, "currency": "GOLD",
//                    "amount": 500 | [min, max], "dailyLimit": 30,
//                    "oncePer": ["<field>", ...], "perValueLimit": {"<field>": 5}}],
//        "counters": [{"name": "<state member>", "field": "<extension field>", "initial": 0,
//                      "amount": 1 | [min, max], "max": 3000}],
//        "wheel": { ...a lucky wheel, below... },
//        "taskList": { ...a task list, below... },
//        "tickets": { ...cash-lottery tickets, below... },
//        "limitMessage": "..."}}}                                (default: "红包领取次数已用完")
//
// A game is of one kind: awards and counters, a wheel, or a task list.
//
// Awards. A claim pays the first award whose every "match" field is set in the request's extensions (a
// set field is a non-empty text or a number; "*" takes any value, a text must be equal, a list of texts
// takes any of them) and whose every "unset" field is not set; an award without "match" always matches.
// Amounts are in the unit of the award's balance type; a range draws a whole number from min to max,
// both included. "dailyLimit" (0: none) caps that award's payouts per day.
// Settled awards: "oncePer" pays once per player for each combination of the values of those fields
// (a check-in pays once per city and spot), "perValueLimit" caps the payouts per value of each field
// named (a quiz pays at most 5 answers per spot). Both count per game and field, not per award: awards
// naming the same fields share their counts (the right and the wrong answer of one spot count
// together), and neither count starts afresh with a new day. The fields they name must be whole decimal
// numbers in a claim of that award (digits, leading zeros ignored), else the claim is refused with 400;
// a repeat or a claim past the cap answers 1006. A counter grows by its amount
// times the whole number sent in its field, up to "max" (0: none), and is shown in the state extension
// as text.
//
// Wheel: {"cellsKey": "cashAwards", "prizeKey": "awards", "cells": [{"id": 1, "awardType": 0,
//         "currency": "GOLD", "amount": 1000, "showType": 0, "title": "...", "rewardId": "",
//         "weight": 10}, ...], "dailySpins": 9, "ticketCost": 3}
// The cells (without their weights) are shown under "cellsKey". A claim spins: it draws a cell with a
// chance proportional to its weight and pays its amount, the award's id being the cell's id; with
// "prizeKey" the state extension also carries that award under that member. "dailySpins" (0: no limit)
// caps the spins per day and is shown as the spins left today, "remainsTimes"; "ticketCost" (0: free) is
// the number of lottery tickets a spin takes from the user's, shown as "tickets" (the cost) and
// "haveTickets" (held; a user starts with none). A spin with none left today answers 1001 with
// "limitMessage", one with too few tickets 1005.
//
// Task list: {"day": 1, "open": 1, "tasks": [{"id": "1", "description": "...", "multiple": "2",
//             "award": {"id": "...", "awardType": 0, "currency": "GOLD", "amount": 3000}} |
//             {"id": "8", "description": "...", "boxAward": 1}, ...], "boxAwards": [{...award...}, ...]}
// Shown as {"events": [{"day", "open", "eventAward": [{"taked", "description", "multiple", "id",
// "award"}]}], "boxAwards": [...]}, "taked" being 1 once the user claimed that task. A claim names the
// task in "eventId" and pays its award ("boxAward": that entry of "boxAwards"), times the whole number
// "multiple" when "doubleAward" is "1" and the task has one; an unknown task answers 1004, a claimed
// one 1006. Task ids are decimal texts; award amounts whole numbers.
//
// Tickets: {"key": "tickets", "heldBy": "<game code of a wheel>", "levels": [{"level": "5", "num": 1,
//           "maxTimes": 1}, ...]}
// Cash-lottery tickets the player earns by level, beside the game's awards. Shown under "key" as
// [{"level", "num", "maxTimes", "remainTimes"}] (texts), remainTimes being the claims this user has left
// of that level. A claim that sets "ticket" (with "level") claims one: a level that is not listed
// answers 1004, one without claims left 1006; otherwise it counts the claim and adds "num" lottery
// tickets to those the user holds for the wheel of "heldBy". The server cannot see the player's level,
// so the claims per level are what it checks.
//
// Refusals of a claim answer the codes of ReplyCodes.h.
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
    // Field and the texts it may hold ({"*"}: any).
    std::vector<std::pair<std::string, std::vector<std::string>>> match;
    std::vector<std::string> unset;
    int awardType = 0;
    std::string currency;
    AmountRange amount;
    int dailyLimit = 0;
    std::vector<std::string> oncePer;
    std::vector<std::pair<std::string, int>> perValueLimit;
};

struct CounterRule {
    std::string name;
    std::string field;
    double initial = 0;
    AmountRange amount;
    double max = 0;
};

struct WheelCell {
    int id = 0;
    int awardType = 0;
    std::string currency;
    double amount = 0;
    int showType = 0;
    std::string title;
    std::string rewardId;
    int weight = 0;
};

struct WheelRule {
    std::string cellsKey;
    std::string prizeKey;
    std::vector<WheelCell> cells;
    int dailySpins = 0;
    int ticketCost = 0;
};

struct TaskAward {
    std::string id;
    int awardType = 0;
    std::string currency;
    long long amount = 0;
};

struct TaskEntry {
    std::string id;
    std::string description;
    std::optional<std::string> multiple; // as sent; a doubled claim pays `multiplier` times the award
    int multiplier = 1;
    TaskAward award;
};

struct TaskListRule {
    int day = 0;
    int open = 0;
    std::vector<TaskEntry> tasks;
    std::vector<TaskAward> boxAwards;

    const TaskEntry* Find(const std::string& id) const;
};

struct TicketEntry {
    std::string level;
    int num = 1;
    int maxTimes = 1;
};

struct TicketRule {
    std::string key;
    std::string heldBy;
    std::vector<TicketEntry> levels;

    const TicketEntry* Find(const std::string& level) const;
};

struct GameRules {
    std::string code;
    std::string extensionKey;
    nlohmann::json state = nlohmann::json::object();
    std::string todayCountKey;
    std::vector<AwardRule> awards;
    std::vector<CounterRule> counters;
    std::optional<WheelRule> wheel;
    std::optional<TaskListRule> taskList;
    std::optional<TicketRule> tickets;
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
