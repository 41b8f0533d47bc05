#include "devserver/GameTable.h"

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

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw TableError(where + ": " + what);
}

const json* Member(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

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

double Number(const json& object, const char* name, const std::string& where, double fallback) {
    const json* v = Member(object, name);
    if (!v) return fallback;
    if (!v->is_number()) Fail(where + "." + name, "expected a number");
    double d = v->get<double>();
    if (d < 0) Fail(where + "." + name, "must not be negative");
    return d;
}

int Whole(const json& object, const char* name, const std::string& where, int fallback,
          bool required = false) {
    const json* v = Member(object, name);
    if (!v) {
        if (required) Fail(where + "." + name, "missing");
        return fallback;
    }
    if (!v->is_number_integer()) Fail(where + "." + name, "expected a whole number");
    long long n = v->get<long long>();
    if (n < 0 || n > 1000000000) Fail(where + "." + name, "out of range");
    return static_cast<int>(n);
}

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
    if (v->is_array() && v->size() == 2 && (*v)[0].is_number_integer() && (*v)[1].is_number_integer()) {
        AmountRange r{(*v)[0].get<double>(), (*v)[1].get<double>()};
        if (r.min < 0 || r.min > r.max) Fail(at, "expected [min, max] with 0 <= min <= max");
        return r;
    }
    Fail(at, "expected a number or [min, max] of whole numbers");
}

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

    if (const json* awards = Member(g, "awards")) {
        if (!awards->is_array()) Fail(where + ".awards", "expected a list");
        for (std::size_t i = 0; i < awards->size(); ++i) {
            const json& a = (*awards)[i];
            const std::string at = where + ".awards[" + std::to_string(i) + "]";
            if (!a.is_object()) Fail(at, "expected an object");
            AwardRule rule;
            rule.name = Text(a, "name", at, true);
            for (const auto& earlier : rules.awards)
                if (earlier.name == rule.name) Fail(at + ".name", "\"" + rule.name + "\" is used twice");
            if (const json* m = Member(a, "match")) {
                if (!m->is_object()) Fail(at + ".match", "expected an object");
                for (auto it = m->begin(); it != m->end(); ++it) {
                    if (!it->is_string() || it->get<std::string>().empty())
                        Fail(at + ".match." + it.key(), "expected a non-empty text (\"*\": any value)");
                    rule.match.emplace_back(it.key(), it->get<std::string>());
                }
            }
            rule.awardType = Whole(a, "awardType", at, 0, true);
            const BalanceKind* kind = table.Balance(rule.awardType);
            if (!kind)
                Fail(at + ".awardType", std::to_string(rule.awardType) + " is not one of the balances");
            rule.currency = Text(a, "currency", at, false, kind->currency);
            rule.amount = Amount(a, at, true);
            rule.dailyLimit = Whole(a, "dailyLimit", at, 0);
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
            rule.max = Number(c, "max", at, 0);
            rules.counters.push_back(std::move(rule));
        }
    }
    return rules;
}

} // namespace

const GameRules* GameTable::Find(const std::string& code) const {
    for (const auto& g : games_)
        if (g.code == code) return &g;
    return nullptr;
}

const BalanceKind* GameTable::Balance(int awardType) const {
    for (const auto& b : balances_)
        if (b.awardType == awardType) return &b;
    return nullptr;
}

std::optional<GameTable> GameTable::Parse(std::string_view text, std::string& error) {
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
            table.dailyTasks_ = *tasks;
        }
        const json* games = Member(doc, "games");
        if (!games || !games->is_object()) Fail("games", "expected an object of game codes");
        for (auto it = games->begin(); it != games->end(); ++it) {
            if (it.key().empty()) Fail("games", "a game code is empty");
            table.games_.push_back(ReadGame(it.key(), it.value(), table, "games." + it.key()));
        }
        return table;
    } catch (const TableError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<GameTable> GameTable::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto table = Parse(text.str(), error);
    if (!table) error = file.string() + ": " + error;
    return table;
}

} // namespace devserver
