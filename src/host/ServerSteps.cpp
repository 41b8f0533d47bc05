/*
 * Turns script lines into checks on, and changes to, the local server. Each handler first gets the
 * server through the script context, then validates its arguments and throws StepError before it
 * changes anything. Steps() builds the table entries that bind patterns to handlers, and the two
 * RegisterServerSteps overloads move a fresh set of them into a table. Both expect-request entries
 * lead to one handler, which counts the requests the server has recorded and compares that count
 * with the one asked for.
 */
#include "host/ServerSteps.h"

#include "host/ScriptContext.h"
#include "host/StepTable.h"

#include "devserver/GameEndpoints.h"
#include "devserver/Server.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

namespace {

using Wanted = std::vector<std::pair<std::string, std::string>>;

// The bound is inclusive: 36600 and -36600 pass, 36601 does not.
constexpr int kMaxDayOffset = 100 * 366;

// The member at a dotted path ("a.b.0.c"; a number picks an array element), or null.
const nlohmann::json* Lookup(const nlohmann::json& root, std::string_view dotted) {
    const nlohmann::json* cur = &root;
    while (true) {
        // In the last segment no dot is found, so substr takes all that is left and the same code
        // handles it.
        auto dot = dotted.find('.');
        std::string_view seg = dotted.substr(0, dot);
        // The container decides how a segment is read: "0" is a member name in an object and an
        // index only in an array.
        if (cur->is_object()) {
            auto it = cur->find(std::string(seg));
            if (it == cur->end()) return nullptr;
            cur = &*it;
        } else if (cur->is_array()) {
            std::size_t index = 0;
            auto [end, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), index);
            // The index is unsigned, so "-1" does not parse, and the end check refuses "1x", where
            // parsing stops early.
            if (seg.empty() || ec != std::errc{} || end != seg.data() + seg.size() || index >= cur->size())
                return nullptr;
            cur = &(*cur)[index];
        } else {
            return nullptr;
        }
        if (dot == std::string_view::npos) return cur;
        dotted.remove_prefix(dot + 1);
    }
}

// The JSON type picks the comparison: the number 5.0 matches "5", while the text "5.0" does not,
// because texts compare character by character.
bool ValueMatches(const nlohmann::json& v, const std::string& want) {
    if (v.is_string()) return v.get_ref<const std::string&>() == want;
    if (v.is_null()) return want == "null";
    if (v.is_boolean()) return want == (v.get<bool>() ? "true" : "false");
    if (v.is_number()) {
        double w = 0;
        auto [end, ec] = std::from_chars(want.data(), want.data() + want.size(), w);
        return !want.empty() && ec == std::errc{} && end == want.data() + want.size() && v.get<double>() == w;
    }
    // Objects and arrays get here. nlohmann::json keeps members sorted by key, so {"b":1,"a":2}
    // has to be asked for as {"a":2,"b":1}.
    return v.dump() == want;
}

std::string Shown(const nlohmann::json* v) {
    if (!v) return "(missing)";
    if (v->is_string()) return v->get<std::string>();
    return v->dump();
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c", and "a=" asks for an empty
// text. An empty key is refused.
Wanted ReadWanted(const ParsedStep& s, std::size_t first) {
    Wanted wanted;
    for (std::size_t i = first; s.Has(i); ++i) {
        const std::string& kv = s.Text(i);
        auto eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) throw StepError("'" + kv + "' is not KEY=VALUE");
        wanted.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    }
    return wanted;
}

std::string Setting(const nlohmann::json& settings, const char* name) {
    auto it = settings.find(name);
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// `exact` and `firstKey` must agree with the pattern: with a count it is argument 1 and the pairs
// start at 2, without one they start at 1.
void ExpectRequest(ScriptContext& c, const ParsedStep& s, bool exact, std::size_t firstKey) {
    devserver::Server& server = c.RequireLocalServer("expect-request");
    const std::string& path = s.Text(0);
    if (!path.starts_with('/')) throw StepError("'" + path + "' is not a server path (it starts with /)");
    const Wanted wanted = ReadWanted(s, firstKey);
    // Key and IV are read once, so all requests are deciphered with the current settings, not
    // those in force when they arrived.
    const nlohmann::json settings = server.Settings();
    const std::string key = Setting(settings, devserver::GameEndpoints::kKeySetting);
    const std::string iv = Setting(settings, devserver::GameEndpoints::kIvSetting);

    std::size_t toPath = 0, matching = 0;
    nlohmann::json last;
    for (const auto& request : server.Requests()) {
        if (request.Path() != path) continue;
        ++toPath;
        // Overwritten whether or not the request matches, so a failure can show what the last one
        // to this path held.
        last = request.Fields(key, iv);
        // all_of is true for an empty list, so without pairs each request to the path counts.
        bool all = std::all_of(wanted.begin(), wanted.end(), [&](const auto& kv) {
            const nlohmann::json* v = Lookup(last, kv.first);
            return v && ValueMatches(*v, kv.second);
        });
        if (all) ++matching;
    }
    // A count of 0 with `exact` asserts that no matching request came.
    const std::size_t count = exact ? static_cast<std::size_t>(s.Number(1)) : 1;
    if (exact ? matching == count : matching >= count) return;

    // Only the fields the step asks about are shown: bodies carry device ids.
    std::string with, had;
    for (const auto& [k, v] : wanted) {
        with += (with.empty() ? " with " : ", ") + k + "=" + v;
        had += (had.empty() ? "" : ", ") + k + "=" + Shown(Lookup(last, k));
    }
    // Example: "expected 2 request(s) to /a with k=v, saw 1 (3 to that path in all; the last had
    // k=w)".
    std::string detail = std::to_string(toPath) + " to that path in all";
    if (toPath > 0 && !wanted.empty()) detail += "; the last had " + had;
    throw StepError("expected " + std::string(exact ? "" : "at least ") + std::to_string(count) +
                    " request(s) to " + path + with + ", saw " + std::to_string(matching) + " (" + detail +
                    ")");
}

void ServerFault(ScriptContext& c, const ParsedStep& s) {
    devserver::Server& server = c.RequireLocalServer("server-fault");
    const std::string& target = s.Text(0);
    const int status = static_cast<int>(s.Number(1));
    const int count = s.Has(2) ? static_cast<int>(s.Number(2)) : 1;
    if (status < 400 || status > 599) throw StepError("STATUS must be an HTTP error status (400 to 599)");
    // The INT pattern already refuses negatives but lets 0 through.
    if (count < 1) throw StepError("COUNT must be at least 1");
    // The leading slash decides which one field is set; the other keeps its default.
    devserver::FaultRule rule;
    (target.starts_with('/') ? rule.path : rule.gameCode) = target;
    rule.status = status;
    rule.count = count;
    server.AddFault(std::move(rule));
}

// The pattern says WORD because INT refuses negative numbers, so the sign and range are handled
// here.
void ServerDay(ScriptContext& c, const ParsedStep& s) {
    devserver::Server& server = c.RequireLocalServer("server-day");
    const std::string& text = s.Text(0);
    int days = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
    if (ec != std::errc{} || end != text.data() + text.size() || std::abs(days) > kMaxDayOffset)
        throw StepError("'" + text + "' is not a whole number of days (at most " +
                        std::to_string(kMaxDayOffset) + " either way)");
    server.Clock().SetDayOffset(days);
}

// The order matters, as the first matching entry wins. "/a 2" fits the entry with the count; "/a
// k=v" fails there at INT and falls to the next. Swapped, "2" would be taken as a pair and refused
// by ReadWanted.
std::vector<StepDef> Steps() {
    return {
        // A bare whole number after the path is the count.
        {"expect-request", "WORD:path INT:count [WORD:key=value...]",
         [](ScriptContext& c, const ParsedStep& s) { ExpectRequest(c, s, true, 2); }},
        {"expect-request", "WORD:path [WORD:key=value...]",
         [](ScriptContext& c, const ParsedStep& s) { ExpectRequest(c, s, false, 1); }},
        {"server-fault", "WORD:path|gamecode INT:status [INT:count]", ServerFault},
        {"server-day", "WORD:days", ServerDay},
    };
}

} // namespace

void RegisterServerSteps(StepTable& table) {
    for (auto& def : Steps()) table.Add(std::move(def));
}

void RegisterServerSteps() {
    static std::once_flag once;
    // StepTable::Add accepts duplicates, so a second run would list each of these steps twice in
    // the usage.
    std::call_once(once, [] {
        for (auto& def : Steps()) RegisterStep(std::move(def));
    });
}

} // namespace host
