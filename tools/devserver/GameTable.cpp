/*
 * Turns the text of a game table into checked rules, so that a caller gets either a complete
 * GameTable or an error text naming the place at fault. Load reads a file and hands its text to
 * Parse, which walks the JSON top down and passes each nested part to a reader together with its
 * path. A reader that finds a fault throws, and Parse turns that exception into the error text and
 * drops the half-built table. Order matters: the balance types are read before the games, because
 * awards, wheel cells and task awards look up their type in the table being built. Ticket
 * references between games are checked last, once the games are all present.
 */
#include "devserver/GameTable.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

namespace {

using nlohmann::json;

// Thrown while reading; carries the place and the reason.
struct TableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn lets a reader end in a call to it without a return value, and lets code after a
// failed check rely on the checked condition. The two parts are joined as in
// "games.GameBubble.awards[0].amount: missing".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw TableError(where + ": " + what);
}

// A member written as null counts as absent, so it gets the default or the "missing" fault just
// like one left out. The pointer refers into the parsed document and is good only while that
// document lives unchanged.
const json* Member(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// `required` asks only that the member is present: an empty text passes, and callers that cannot
// use one check for it themselves. The fallback replaces an absent or null member, not an empty
// one, so "limitMessage": "" stays empty.
std::string Text(const json& object, const char* name, const std::string& where, bool required,
                 std::string fallback = {}) {
    const json* v = Member(object, name);
    if (!v) {
        if (required) Fail(where + "." + name, "missing");
        return fallback;
    }
    if (!v->is_string()) Fail(where + "." + name, "expected a text");
    return v->get<std::string>();
}

// Takes whole and fractional numbers alike. The fallback is returned as given, without the sign
// check.
double Number(const json& object, const char* name, const std::string& where, double fallback) {
    const json* v = Member(object, name);
    if (!v) return fallback;
    if (!v->is_number()) Fail(where + "." + name, "expected a number");
    double d = v->get<double>();
    if (d < 0) Fail(where + "." + name, "must not be negative");
    return d;
}

// The type test goes by how the number is written: 3 passes, 3.0 does not. The upper bound of
// 1000000000 keeps the final cast within int.
int Whole(const json& object, const char* name, const std::string& where, int fallback,
          bool required = false) {
    const json* v = Member(object, name);
    if (!v) {
        if (required) Fail(where + "." + name, "missing");
        return fallback;
    }
    if (!v->is_number_integer()) Fail(where + "." + name, "expected a whole number");
    // An integer too large for long long is held unsigned by the JSON library and comes out
    // negative here, so the lower bound rejects it.
    long long n = v->get<long long>();
    if (n < 0 || n > 1000000000) Fail(where + "." + name, "out of range");
    return static_cast<int>(n);
}

// A plain number becomes a range whose ends are equal, so 500 gives {500, 500} and later code
// handles one form only. A plain number may be fractional, while the ends of a [min, max] pair
// must be whole because a draw from it is a whole number.
AmountRange Amount(const json& object, const std::string& where, bool required) {
    const json* v = Member(object, "amount");
    const std::string at = where + ".amount";
    if (!v) {
        if (required) Fail(at, "missing");
        return {0, 0};
    }
    if (v->is_number()) {
        double d = v->get<double>();
        if (d < 0) Fail(at, "must not be negative");
        return {d, d};
    }
    // The size is tested before the elements are indexed. [100, 300] passes, [100] and [0.5, 2]
    // fall through to the fault at the end, and equal ends such as [5, 5] are accepted.
    if (v->is_array() && v->size() == 2 && (*v)[0].is_number_integer() && (*v)[1].is_number_integer()) {
        AmountRange r{(*v)[0].get<double>(), (*v)[1].get<double>()};
        if (r.min < 0 || r.min > r.max) Fail(at, "expected [min, max] with 0 <= min <= max");
        return r;
    }
    Fail(at, "expected a number or [min, max] of whole numbers");
}

// The texts a match field may hold: one non-empty text ("*": any) or a non-empty list of them.
std::vector<std::string> MatchTexts(const json& v, const std::string& where) {
    const char* expected = "expected a non-empty text (\"*\": any value) or a list of them";
    std::vector<std::string> texts;
    if (v.is_string()) {
        texts.push_back(v.get<std::string>());
    } else if (v.is_array() && !v.empty()) {
        for (const json& t : v) {
            if (!t.is_string()) Fail(where, expected);
            texts.push_back(t.get<std::string>());
        }
    } else {
        Fail(where, expected);
    }
    // Covers both forms at once: a single empty text and an empty entry inside a list are refused
    // with the same message.
    for (const auto& t : texts)
        if (t.empty()) Fail(where, expected);
    return texts;
}

// The balance type of `object`'s "awardType" and its currency (the balance's unless given).
const BalanceKind& AwardKind(const json& object, const GameTable& table, const std::string& where,
                             int& awardType, std::string& currency) {
    // The lookup needs the table's balances to be filled already. The type has no default, so
    // leaving it out is a fault rather than a silent award of type 0.
    awardType = Whole(object, "awardType", where, 0, true);
    const BalanceKind* kind = table.Balance(awardType);
    if (!kind) Fail(where + ".awardType", std::to_string(awardType) + " is not one of the balances");
    currency = Text(object, "currency", where, false, kind->currency);
    return *kind;
}

// Missing, null, not a list and empty all give the same fault, so a caller may rely on at least
// one element. The reference points into the parsed document.
const json& List(const json& object, const char* name, const std::string& where) {
    const json* v = Member(object, name);
    if (!v || !v->is_array() || v->empty()) Fail(where + "." + name, "expected a non-empty list");
    return *v;
}

// A whole number above 0 written as decimal digits, without leading zeros.
bool WholeText(const std::string& text, int& value) {
    // At most nine digits means at most 999999999, which std::stoi fits into an int without
    // throwing. Refusing a leading zero gives each number a single spelling ("8", not "08"), so
    // comparing ids as texts is enough to find duplicates. `value` is left untouched when the text
    // is refused here or in the digit loop.
    if (text.empty() || text.size() > 9 || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return value > 0;
}

// Only the form of "heldBy" is read here. Whether it names a game with a wheel is checked in
// Parse, since that game may not have been read yet. The list of levels must be present but may be
// empty.
TicketRule ReadTickets(const json& t, const std::string& where) {
    if (!t.is_object()) Fail(where, "expected an object");
    TicketRule rule;
    rule.key = Text(t, "key", where, true);
    if (rule.key.empty()) Fail(where + ".key", "must not be empty");
    rule.heldBy = Text(t, "heldBy", where, true);
    const json* levels = Member(t, "levels");
    if (!levels || !levels->is_array()) Fail(where + ".levels", "expected a list");
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const json& l = (*levels)[i];
        const std::string at = where + ".levels[" + std::to_string(i) + "]";
        if (!l.is_object()) Fail(at, "expected an object");
        TicketEntry entry;
        entry.level = Text(l, "level", at, true);
        if (entry.level.empty()) Fail(at + ".level", "must not be empty");
        // The entry is added only at the end of the loop body, so this finds earlier levels and
        // never the entry itself. Levels are compared as texts, so "5" and "05" are two different
        // levels.
        if (rule.Find(entry.level)) Fail(at + ".level", "listed twice");
        entry.num = Whole(l, "num", at, 1);
        entry.maxTimes = Whole(l, "maxTimes", at, 1);
        rule.levels.push_back(std::move(entry));
    }
    return rule;
}

// The table is needed only to resolve the balance type of the cells, so its balances must be read
// before any wheel.
WheelRule ReadWheel(const json& w, const GameTable& table, const std::string& where) {
    if (!w.is_object()) Fail(where, "expected an object");
    WheelRule wheel;
    wheel.cellsKey = Text(w, "cellsKey", where, true);
    if (wheel.cellsKey.empty()) Fail(where + ".cellsKey", "must not be empty");
    wheel.prizeKey = Text(w, "prizeKey", where, false);
    // Both keys name members of the same state extension, and equal keys would make one overwrite
    // the other. A wheel without "prizeKey" has an empty one, which passes because cellsKey was
    // just found not to be empty.
    if (wheel.prizeKey == wheel.cellsKey) Fail(where + ".prizeKey", "must differ from cellsKey");
    wheel.dailySpins = Whole(w, "dailySpins", where, 0);
    wheel.ticketCost = Whole(w, "ticketCost", where, 0);
    const json& cells = List(w, "cells", where);
    // Summed as long long because a single weight may be 1000000000, so three such cells already
    // exceed an int.
    long long weights = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const json& c = cells[i];
        const std::string at = where + ".cells[" + std::to_string(i) + "]";
        if (!c.is_object()) Fail(at, "expected an object");
        WheelCell cell;
        cell.id = Whole(c, "id", at, 0, true);
        // The cell's id becomes the id of the award paid for it, so a repeated id would leave two
        // cells that a client cannot tell apart.
        for (const auto& earlier : wheel.cells)
            if (earlier.id == cell.id) Fail(at + ".id", std::to_string(cell.id) + " is used twice");
        AwardKind(c, table, at, cell.awardType, cell.currency);
        cell.amount = Number(c, "amount", at, 0);
        cell.showType = Whole(c, "showType", at, 0);
        cell.title = Text(c, "title", at, false);
        cell.rewardId = Text(c, "rewardId", at, false);
        // The weight must be given, but 0 is accepted for a single cell: it is still shown on the
        // wheel and has no chance of being drawn.
        cell.weight = Whole(c, "weight", at, 0, true);
        weights += cell.weight;
        wheel.cells.push_back(std::move(cell));
    }
    // Weights are never negative, so a sum of 0 means that no cell could be drawn at all.
    if (weights == 0) Fail(where + ".cells", "every weight is 0");
    return wheel;
}

// Unlike a wheel cell's amount, this one must be present and whole. With amounts up to 1000000000
// and a multiplier of at most 999999999, the product stays below 10^18 and so fits the long long
// the amount is held in.
TaskAward ReadTaskAward(const json& a, const GameTable& table, const std::string& where) {
    if (!a.is_object()) Fail(where, "expected an object");
    TaskAward award;
    award.id = Text(a, "id", where, false);
    AwardKind(a, table, where, award.awardType, award.currency);
    award.amount = Whole(a, "amount", where, 0, true);
    return award;
}

TaskListRule ReadTaskList(const json& t, const GameTable& table, const std::string& where) {
    if (!t.is_object()) Fail(where, "expected an object");
    TaskListRule list;
    list.day = Whole(t, "day", where, 1);
    list.open = Whole(t, "open", where, 1);
    // Read before the tasks, because a task may refer to one of these awards by its index.
    if (const json* boxes = Member(t, "boxAwards")) {
        if (!boxes->is_array()) Fail(where + ".boxAwards", "expected a list");
        for (std::size_t i = 0; i < boxes->size(); ++i)
            list.boxAwards.push_back(
                ReadTaskAward((*boxes)[i], table, where + ".boxAwards[" + std::to_string(i) + "]"));
    }
    const json& tasks = List(t, "tasks", where);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const json& e = tasks[i];
        const std::string at = where + ".tasks[" + std::to_string(i) + "]";
        if (!e.is_object()) Fail(at, "expected an object");
        TaskEntry entry;
        entry.id = Text(e, "id", at, true);
        // Only the form of the id matters here; the number itself is dropped and the id is kept as
        // text.
        int number = 0;
        if (!WholeText(entry.id, number)) Fail(at + ".id", "expected a whole number above 0 as text");
        if (list.Find(entry.id)) Fail(at + ".id", "\"" + entry.id + "\" is used twice");
        entry.description = Text(e, "description", at, false);
        // Without this member the optional stays empty and the multiplier stays 1. With it, the
        // text is kept as written for the reply and its number goes into the multiplier: "2" gives
        // multiplier 2, while "0" or "x2" is a fault.
        if (Member(e, "multiple")) {
            entry.multiple = Text(e, "multiple", at, true);
            if (!WholeText(*entry.multiple, entry.multiplier))
                Fail(at + ".multiple", "expected a whole number above 0 as text");
        }
        const json* award = Member(e, "award");
        const json* box = Member(e, "boxAward");
        // True when both are present or both are absent, so a task has exactly one source for its
        // award.
        if ((award != nullptr) == (box != nullptr)) Fail(at, "expected one of \"award\" and \"boxAward\"");
        if (award) {
            entry.award = ReadTaskAward(*award, table, at + ".award");
        } else {
            // The index counts from 0: with two box awards, 1 picks the second and 2 is refused.
            // Whole has already ruled out negative numbers, so the cast to an unsigned type for
            // the comparison cannot wrap.
            const int index = Whole(e, "boxAward", at, 0, true);
            if (static_cast<std::size_t>(index) >= list.boxAwards.size())
                Fail(at + ".boxAward", std::to_string(index) + " is not an entry of boxAwards");
            // Copies the box award into the task, so a claim reads its award from one field
            // whichever form the table used.
            entry.award = list.boxAwards[static_cast<std::size_t>(index)];
        }
        list.tasks.push_back(std::move(entry));
    }
    return list;
}

// Reads one game against a table that already holds the balances. The returned rules contain
// copies of the JSON parts they need, so they outlive the parsed document.
GameRules ReadGame(const std::string& code, const json& g, const GameTable& table, const std::string& where) {
    if (!g.is_object()) Fail(where, "expected an object");
    GameRules rules;
    rules.code = code;
    rules.extensionKey = Text(g, "extensionKey", where, false);
    if (const json* s = Member(g, "state")) {
        if (!s->is_object()) Fail(where + ".state", "expected an object");
        rules.state = *s;
    }
    rules.todayCountKey = Text(g, "todayCountKey", where, false);
    rules.limitMessage = Text(g, "limitMessage", where, false, "红包领取次数已用完");

    // The order of the list is kept because a claim pays the first award that fits: an award
    // without conditions placed first would hide those after it.
    if (const json* awards = Member(g, "awards")) {
        if (!awards->is_array()) Fail(where + ".awards", "expected a list");
        for (std::size_t i = 0; i < awards->size(); ++i) {
            const json& a = (*awards)[i];
            const std::string at = where + ".awards[" + std::to_string(i) + "]";
            if (!a.is_object()) Fail(at, "expected an object");
            AwardRule rule;
            rule.name = Text(a, "name", at, true);
            // Payouts of a day are counted under the award's name, so two awards with one name
            // would share a count and use up each other's daily limit.
            for (const auto& earlier : rules.awards)
                if (earlier.name == rule.name) Fail(at + ".name", "\"" + rule.name + "\" is used twice");
            if (const json* m = Member(a, "match")) {
                if (!m->is_object()) Fail(at + ".match", "expected an object");
                // The conditions must hold together, so their order has no effect. An empty
                // "match" object adds none and behaves like a missing one.
                for (auto it = m->begin(); it != m->end(); ++it)
                    rule.match.emplace_back(it.key(), MatchTexts(*it, at + ".match." + it.key()));
            }
            if (const json* u = Member(a, "unset")) {
                if (!u->is_array()) Fail(at + ".unset", "expected a list of field names");
                for (std::size_t k = 0; k < u->size(); ++k) {
                    const json& field = (*u)[k];
                    if (!field.is_string() || field.get_ref<const std::string&>().empty())
                        Fail(at + ".unset[" + std::to_string(k) + "]", "expected a non-empty text");
                    rule.unset.push_back(field.get<std::string>());
                }
            }
            AwardKind(a, table, at, rule.awardType, rule.currency);
            rule.amount = Amount(a, at, true);
            // Here 0, which is also the default, stands for no limit, unlike in "perValueLimit"
            // below.
            rule.dailyLimit = Whole(a, "dailyLimit", at, 0);
            if (const json* once = Member(a, "oncePer")) {
                const std::string onceAt = at + ".oncePer";
                if (!once->is_array() || once->empty())
                    Fail(onceAt, "expected a non-empty list of field names");
                for (std::size_t k = 0; k < once->size(); ++k) {
                    const json& field = (*once)[k];
                    const std::string fieldAt = onceAt + "[" + std::to_string(k) + "]";
                    if (!field.is_string() || field.get_ref<const std::string&>().empty())
                        Fail(fieldAt, "expected a non-empty text");
                    // A settled award is remembered under a key built from these fields and their
                    // values, such as "cityId=3,punchId=2"; naming a field twice would only repeat
                    // a part of that key.
                    if (std::find(rule.oncePer.begin(), rule.oncePer.end(), field.get<std::string>()) !=
                        rule.oncePer.end())
                        Fail(fieldAt, "listed twice");
                    rule.oncePer.push_back(field.get<std::string>());
                }
            }
            if (const json* caps = Member(a, "perValueLimit")) {
                const std::string capsAt = at + ".perValueLimit";
                if (!caps->is_object() || caps->empty())
                    Fail(capsAt, "expected an object of field names and limits");
                for (auto it = caps->begin(); it != caps->end(); ++it) {
                    if (it.key().empty()) Fail(capsAt, "a field name is empty");
                    // Goes back through Whole by key to get its type and range checks. A limit
                    // written as null counts as missing and is refused.
                    const int limit = Whole(*caps, it.key().c_str(), capsAt, 0, true);
                    // A field is listed only in order to be capped, so 0 is refused instead of
                    // being taken as "no limit" as it is for "dailyLimit". To lift the cap, leave
                    // the field out.
                    if (limit == 0) Fail(capsAt + "." + it.key(), "must be above 0");
                    rule.perValueLimit.emplace_back(it.key(), limit);
                }
            }
            rules.awards.push_back(std::move(rule));
        }
    }
    if (const json* counters = Member(g, "counters")) {
        if (!counters->is_array()) Fail(where + ".counters", "expected a list");
        for (std::size_t i = 0; i < counters->size(); ++i) {
            const json& c = (*counters)[i];
            const std::string at = where + ".counters[" + std::to_string(i) + "]";
            if (!c.is_object()) Fail(at, "expected an object");
            CounterRule rule;
            rule.name = Text(c, "name", at, true);
            rule.field = Text(c, "field", at, true);
            rule.initial = Number(c, "initial", at, 0);
            rule.amount = Amount(c, at, true);
            // 0 means the counter has no upper bound.
            rule.max = Number(c, "max", at, 0);
            rules.counters.push_back(std::move(rule));
        }
    }
    if (const json* w = Member(g, "wheel")) rules.wheel = ReadWheel(*w, table, where + ".wheel");
    if (const json* t = Member(g, "tickets")) rules.tickets = ReadTickets(*t, where + ".tickets");
    if (const json* t = Member(g, "taskList")) rules.taskList = ReadTaskList(*t, table, where + ".taskList");
    // Awards and counters together count as one kind, so a game may have both, while awards beside
    // a wheel give 2 and are refused. Tickets are not counted, since they go along with any kind.
    // A game with none of these gives 0 and is accepted, as is one whose "awards" list is empty.
    const int kinds = (!rules.awards.empty() || !rules.counters.empty() ? 1 : 0) + (rules.wheel ? 1 : 0) +
                      (rules.taskList ? 1 : 0);
    if (kinds > 1) Fail(where, "expected only one of awards and counters, \"wheel\" and \"taskList\"");
    return rules;
}

} // namespace

// Compares the text exactly and returns null for an unlisted level. The pointer refers into
// `levels` and is lost when that vector grows, so it must not be kept while entries are still
// being added.
const TicketEntry* TicketRule::Find(const std::string& level) const {
    for (const auto& t : levels)
        if (t.level == level) return &t;
    return nullptr;
}

// Serves lookups by task id and also the duplicate check while the list is being read, when it
// sees only the tasks added so far. Null means the id is unknown.
const TaskEntry* TaskListRule::Find(const std::string& id) const {
    for (const auto& t : tasks)
        if (t.id == id) return &t;
    return nullptr;
}

// Returns null for an unknown code. Parse calls it only after the last game is added, because
// growing the vector would make the pointer dangle.
const GameRules* GameTable::Find(const std::string& code) const {
    for (const auto& g : games_)
        if (g.code == code) return &g;
    return nullptr;
}

// Null means the type is not one of the table's balances. Parsing uses it both to refuse a type
// listed twice and to check the types that awards name.
const BalanceKind* GameTable::Balance(int awardType) const {
    for (const auto& b : balances_)
        if (b.awardType == awardType) return &b;
    return nullptr;
}

// `error` is written only on failure, so a caller must go by the returned optional and not by
// whether the text is empty.
std::optional<GameTable> GameTable::Parse(std::string_view text, std::string& error) {
    // The last argument turns off the library's exceptions, so malformed text comes back as a
    // discarded value, tested next, instead of being thrown past this function.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    try {
        if (!doc.is_object()) Fail("table", "expected an object");
        GameTable table;
        table.version_ = Text(doc, "version", "table", false, "dev");
        const json* balances = Member(doc, "balances");
        if (!balances || !balances->is_array() || balances->empty())
            Fail("balances", "expected a list of balance types");
        for (std::size_t i = 0; i < balances->size(); ++i) {
            const json& b = (*balances)[i];
            const std::string at = "balances[" + std::to_string(i) + "]";
            if (!b.is_object()) Fail(at, "expected an object");
            BalanceKind kind;
            kind.awardType = Whole(b, "awardType", at, 0, true);
            if (table.Balance(kind.awardType)) Fail(at + ".awardType", "listed twice");
            kind.currency = Text(b, "currency", at, true);
            kind.initial = Number(b, "initial", at, 0);
            table.balances_.push_back(std::move(kind));
        }
        if (const json* tasks = Member(doc, "dailyTasks")) {
            if (!tasks->is_array()) Fail("dailyTasks", "expected a list");
            // Only the outer list is checked; its entries are copied as they are, because the
            // server passes them on without reading them.
            table.dailyTasks_ = *tasks;
        }
        const json* games = Member(doc, "games");
        if (!games || !games->is_object()) Fail("games", "expected an object of game codes");
        // A JSON object holds a key once, so game codes need no duplicate check as balance types
        // and award names do.
        for (auto it = games->begin(); it != games->end(); ++it) {
            if (it.key().empty()) Fail("games", "a game code is empty");
            table.games_.push_back(ReadGame(it.key(), it.value(), table, "games." + it.key()));
        }
        // A separate pass, because a game may name a wheel that is read after it: tickets in game
        // "A" held by wheel "Z" could not be checked while "A" is being read. The test refuses
        // both an unknown code and a known game without a wheel.
        for (const auto& game : table.games_) {
            if (!game.tickets) continue;
            const GameRules* wheel = table.Find(game.tickets->heldBy);
            if (!wheel || !wheel->wheel)
                Fail("games." + game.code + ".tickets.heldBy", "must name a game with a wheel");
        }
        // Only faults found by the readers become an error text; any other exception, such as a
        // failed allocation, goes on to the caller.
        return table;
    } catch (const TableError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<GameTable> GameTable::Load(const std::filesystem::path& file, std::string& error) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    // Copies the whole file at once. For an empty file this sets the stream's fail bit and leaves
    // the text empty, which Parse then reports as "not JSON".
    text << in.rdbuf();
    auto table = Parse(text.str(), error);
    // Puts the file name in front of the place and reason from Parse, so the message reads file,
    // place, reason.
    if (!table) error = file.string() + ": " + error;
    return table;
}

} // namespace devserver
