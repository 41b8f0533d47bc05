/*
 * Turns words of a test script into actions on the simulated Java side and into checks of what it
 * has recorded. Steps() pairs each step's word and argument pattern with a handler; the handlers
 * fetch the attached side through Sim(), then either change its behaviour, make it post a message,
 * or read its CallRecorder. A check that holds returns quietly, and one that fails throws
 * StepError with the recorded calls or events in its text. The checks look at the record once and
 * do not wait, so a script has to let enough frames pass before it expects a call or an event.
 */
#include "host/java_sim/JavaSimSteps.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"
#include "host/java_sim/SimulatedJavaSide.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::java_sim {

namespace {

// Fetches the side anew for each use, so a step works with whatever is attached at that moment.
// The reference outlives the local pointer and rests on the bridge keeping the side attached; use
// it within the step and do not store it.
SimulatedJavaSide& Sim(ScriptContext& c) {
    auto side = c.Runtime().Java().SideAs<SimulatedJavaSide>();
    if (!side) throw StepError("no simulated Java side is attached");
    return *side;
}

// Joins the newest `max` items for an error text: 12 items with the default of 10 give "..., " and
// then items 3 to 12. An empty list reads "none", so the message never ends in an empty bracket.
std::string Join(const std::vector<std::string>& items, std::size_t max = 10) {
    std::string out;
    std::size_t start = items.size() > max ? items.size() - max : 0;
    if (start) out = "..., ";
    for (std::size_t i = start; i < items.size(); ++i) out += (i > start ? ", " : "") + items[i];
    return out.empty() ? "none" : out;
}

// True when the recorded argument reads as `want`: "*" fits anything; texts compare exactly, booleans
// as true/false, ints as decimal numbers and floats by value.
bool ArgMatches(const engine::java::Arg& arg, const std::string& want) {
    if (want == "*") return true;
    if (auto* text = std::get_if<std::string>(&arg)) return *text == want;
    if (auto* b = std::get_if<bool>(&arg)) return want == (*b ? "true" : "false");
    if (auto* i = std::get_if<int>(&arg)) return want == std::to_string(*i);
    // Only a float is left here, which std::get relies on. The text is parsed as a float, not a
    // double, so "0.1" rounds to the same value as 0.1f and can compare equal. One trailing 'f' is
    // cut off first, and from_chars has to use up the rest: "0.5f" fits 0.5, while "0.5x" or an
    // empty text fits nothing.
    float wanted = 0;
    std::string_view w = want;
    if (w.ends_with('f')) w.remove_suffix(1);
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), wanted);
    return !w.empty() && ec == std::errc{} && end == w.data() + w.size() && wanted == std::get<float>(arg);
}

bool ArgsMatch(const RecordedCall& call, const std::vector<std::string>& want) {
    // The size check also guards the indexing below. A "*" stands for exactly one argument, so it
    // cannot cover a missing or an additional one.
    if (call.args.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!ArgMatches(call.args[i], want[i])) return false;
    return true;
}

// The words from argument `first` on (a repeated last element).
std::vector<std::string> Rest(const ParsedStep& s, std::size_t first) {
    std::vector<std::string> out;
    // The list ends at the first index without a word, so a step without optional words gives an
    // empty list, which the callers read as "nothing asked for".
    for (std::size_t i = first; s.Has(i); ++i) out.push_back(s.Text(i));
    return out;
}

std::string ArgsShown(const std::vector<std::string>& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
    return out + ")";
}

// expect-call CLASS METHOD [COUNT] [ARG ...]: with ARGs only the calls with exactly these arguments count.
void ExpectCall(ScriptContext& c, const ParsedStep& s, bool exact, std::size_t firstArg) {
    const CallRecorder& rec = Sim(c).Recorder();
    const std::string& cls = s.Text(0);
    const std::string& method = s.Text(1);
    std::vector<std::string> want = Rest(s, firstArg);
    auto calls = rec.CallsTo(cls, method);
    // Without arguments every call of the method counts, whatever it was given. The step can
    // therefore not ask for "called with no arguments"; expect-last-call can.
    std::size_t seen =
        want.empty() ? calls.size()
                     : static_cast<std::size_t>(std::count_if(
                           calls.begin(), calls.end(), [&](auto& call) { return ArgsMatch(call, want); }));
    // A count of 0 is useful too: "expect-call lumo showMixtureAd 0" passes only while no such
    // call was recorded. The form without a count accepts one call or more.
    std::size_t count = exact ? static_cast<std::size_t>(s.Number(2)) : 1;
    if (exact ? seen == count : seen >= count) return;
    // The message lists every call on the class, not just those of the method, so that a wrong
    // method name or a differing argument shows up at once.
    std::vector<std::string> onClass;
    for (const auto& call : rec.Calls())
        if (CallRecorder::ClassMatches(call.cls, cls))
            onClass.push_back(call.method + engine::java::Describe(call.args));
    throw StepError("expected " + std::string(exact ? "" : "at least ") + std::to_string(count) +
                    " call(s) of " + cls + "." + method + (want.empty() ? "" : ArgsShown(want)) + ", saw " +
                    std::to_string(seen) + " (calls on " + cls + ": " + Join(onClass) + ")");
}

void ExpectLastCall(ScriptContext& c, const ParsedStep& s) {
    const std::string& cls = s.Text(0);
    const std::string& method = s.Text(1);
    std::vector<std::string> want = Rest(s, 2);
    auto calls = Sim(c).Recorder().CallsTo(cls, method);
    if (calls.empty()) throw StepError("no call of " + cls + "." + method);
    // ArgsMatch compares the number of arguments as well, so this step without arguments demands a
    // last call that had none, unlike expect-call, where leaving them out means "any".
    if (!ArgsMatch(calls.back(), want))
        throw StepError("the last call of " + cls + "." + method + " was " + method +
                        engine::java::Describe(calls.back().args) + ", expected " + method + ArgsShown(want));
}

std::string ParamsShown(const TrackedEvent& e) {
    std::string out = "{";
    for (std::size_t i = 0; i < e.params.size(); ++i)
        out += (i ? ", " : "") + e.params[i].first + "=" + e.params[i].second;
    return out + "}";
}

std::vector<std::pair<std::string, std::string>> WantedParams(const ParsedStep& s, std::size_t first) {
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const std::string& kv : Rest(s, first)) {
        auto eq = kv.find('=');
        // Only the first '=' splits, so "url=a=b" is the key "url" with the value "a=b", and "k="
        // asks for an empty value. A word without '=' or with nothing before it stops the step
        // instead of being compared.
        if (eq == std::string::npos || eq == 0) throw StepError("'" + kv + "' is not KEY=VALUE");
        wanted.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    }
    return wanted;
}

// Parameters that are not asked for are ignored, and an empty `wanted` fits every event. A missing
// parameter is not the same as an empty one: "k=" fails when the event has no k.
bool HasParams(const TrackedEvent& e, const std::vector<std::pair<std::string, std::string>>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](const auto& kv) {
        const std::string* v = e.Param(kv.first);
        return v && *v == kv.second;
    });
}

std::string WantShown(const std::vector<std::pair<std::string, std::string>>& wanted) {
    std::string want;
    for (const auto& [k, v] : wanted) want += (want.empty() ? "" : ", ") + k + "=" + v;
    return want;
}

void ExpectEvent(ScriptContext& c, const ParsedStep& s) {
    const CallRecorder& rec = Sim(c).Recorder();
    const std::string& name = s.Text(0);
    auto wanted = WantedParams(s, 1);
    auto events = rec.EventsNamed(name);
    // Handled apart from a parameter mismatch: the names recorded so far help to find a misspelt
    // event name, and the message at the end needs events.back(), which must not be called on an
    // empty list.
    if (events.empty()) {
        std::vector<std::string> names;
        for (const auto& e : rec.Events()) names.push_back(e.name);
        throw StepError("no event '" + name + "' (events so far: " + Join(names) + ")");
    }
    for (const auto& e : events)
        if (HasParams(e, wanted)) return;
    throw StepError("event '" + name + "' seen " + std::to_string(events.size()) + " time(s), none with " +
                    WantShown(wanted) + " (last: " + ParamsShown(events.back()) + ")");
}

// expect-events COUNT NAME [KEY=VALUE ...]: exactly COUNT events of that name with those parameters.
void ExpectEvents(ScriptContext& c, const ParsedStep& s) {
    // The count comes first in this step, so the name is argument 1 and the parameters start at 2.
    // A count of 0 checks that no such event was recorded.
    const std::size_t count = static_cast<std::size_t>(s.Number(0));
    const std::string& name = s.Text(1);
    auto wanted = WantedParams(s, 2);
    auto events = Sim(c).Recorder().EventsNamed(name);
    std::size_t seen = static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](auto& e) { return HasParams(e, wanted); }));
    if (seen == count) return;
    std::string with = wanted.empty() ? "" : " with " + WantShown(wanted);
    // Shows both numbers, the events that fit and all of that name, which tells wrong parameters
    // from an event that was never sent.
    throw StepError("expected " + std::to_string(count) + " event(s) '" + name + "'" + with + ", saw " +
                    std::to_string(seen) + " (" + std::to_string(events.size()) + " of that name in all" +
                    (events.empty() ? "" : "; last: " + ParamsShown(events.back())) + ")");
}

// Builds a fresh list on each call, since both RegisterSteps functions move the definitions out of
// it. Fixed words in a pattern take an argument index as well: in "wechat code CODE" the code is
// Text(1).
std::vector<StepDef> Steps() {
    std::vector<StepDef> t;
    t.push_back({"net", "on|off", [](ScriptContext& c, const ParsedStep& s) {
                     Sim(c).SetNetworkReachable(s.Text(0) == "on");
                 }});
    t.push_back({"ads", "WORD:adId WORD:script", [](ScriptContext& c, const ParsedStep& s) {
                     std::string why;
                     auto script = AdScript::Parse(s.Text(1), &why);
                     if (!script) throw StepError(why);
                     Sim(c).SetShowScript(s.Text(0), *script);
                 }});
    t.push_back({"ads-load", "WORD:adId ok|fail|hold", [](ScriptContext& c, const ParsedStep& s) {
                     // ParseLoadMode's result is used without a check because the pattern admits
                     // just the three words it knows. A word added to the pattern has to be added
                     // there too.
                     Sim(c).SetLoadMode(s.Text(0), *ParseLoadMode(s.Text(1)));
                 }});
    t.push_back({"ads-answer", "WORD:adId loaded|failed", [](ScriptContext& c, const ParsedStep& s) {
                     // A script that answers a preload nobody holds has lost step with the app, so
                     // zero answers fail the step.
                     if (Sim(c).AnswerHeldLoads(s.Text(0), s.Text(1) == "loaded") == 0)
                         throw StepError("no held preload of " + s.Text(0));
                 }});
    t.push_back({"wechat", "code WORD:code",
                 [](ScriptContext& c, const ParsedStep& s) { Sim(c).SetWeChatCode(s.Text(1)); }});
    t.push_back({"wechat", "fail WORD:message",
                 [](ScriptContext& c, const ParsedStep& s) { Sim(c).SetWeChatFailure(s.Text(1)); }});
    t.push_back({"wechat", "silent", [](ScriptContext& c, const ParsedStep&) { Sim(c).SetWeChatSilent(); }});
    t.push_back({"java", "WORD:receiver WORD:method [WORD:text]", [](ScriptContext& c, const ParsedStep& s) {
                     // Goes through the side's own Post, so the message is recorded like those the
                     // side sends by itself. A missing text is sent as the empty one.
                     Sim(c).Post(s.Text(0), s.Text(1), s.Has(2) ? s.Text(2) : std::string());
                 }});
    t.push_back({"business", "[WORD:json]", [](ScriptContext& c, const ParsedStep& s) {
                     if (s.Has(0))
                         Sim(c).SendBusinessConfig(s.Text(0));
                     else
                         Sim(c).SendBusinessConfig();
                 }});
    // A bare whole number after the method is the count; quote it to make it an argument.
    t.push_back({"expect-call", "WORD:class WORD:method INT:count [TEXT:arg...]",
                 [](ScriptContext& c, const ParsedStep& s) { ExpectCall(c, s, true, 3); }});
    t.push_back({"expect-call", "WORD:class WORD:method [TEXT:arg...]",
                 [](ScriptContext& c, const ParsedStep& s) { ExpectCall(c, s, false, 2); }});
    t.push_back({"expect-last-call", "WORD:class WORD:method [TEXT:arg...]", ExpectLastCall});
    t.push_back({"expect-event", "WORD:name [WORD:key=value...]", ExpectEvent});
    t.push_back({"expect-events", "INT:count WORD:name [WORD:key=value...]", ExpectEvents});
    return t;
}

} // namespace

// Adds to the given table on every call and keeps no memory of earlier ones, unlike the form
// without a table; call it once per table.
void RegisterSteps(StepTable& table) {
    for (auto& def : Steps()) table.Add(std::move(def));
}

void RegisterSteps() {
    // The flag belongs to the process, so several runtimes or hosts can call this, even from
    // different threads, without entering the steps twice.
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& def : Steps()) RegisterStep(std::move(def));
    });
}

} // namespace host::java_sim
