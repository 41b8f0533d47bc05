#include "host/java_sim/JavaSimSteps.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaBridge.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"
#include "host/java_sim/SimulatedJavaSide.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host::java_sim {

namespace {

constexpr int kMaxEventParams = 8;

SimulatedJavaSide& Sim(ScriptContext& c) {
    auto side = c.Runtime().Java().SideAs<SimulatedJavaSide>();
    if (!side) throw StepError("no simulated Java side is attached");
    return *side;
}

std::string Join(const std::vector<std::string>& items, std::size_t max = 10) {
    std::string out;
    std::size_t start = items.size() > max ? items.size() - max : 0;
    if (start) out = "..., ";
    for (std::size_t i = start; i < items.size(); ++i) out += (i > start ? ", " : "") + items[i];
    return out.empty() ? "none" : out;
}

void ExpectCall(ScriptContext& c, const ParsedStep& s) {
    const CallRecorder& rec = Sim(c).Recorder();
    const std::string& cls = s.Text(0);
    const std::string& method = s.Text(1);
    std::size_t seen = rec.Count(cls, method);
    bool exact = s.Has(2);
    std::size_t want = exact ? static_cast<std::size_t>(s.Number(2)) : 1;
    if (exact ? seen == want : seen >= want) return;
    std::vector<std::string> onClass;
    for (const auto& call : rec.Calls())
        if (CallRecorder::ClassMatches(call.cls, cls))
            onClass.push_back(call.method + engine::java::Describe(call.args));
    throw StepError("expected " + std::string(exact ? "" : "at least ") + std::to_string(want) +
                    " call(s) of " + cls + "." + method + ", saw " + std::to_string(seen) + " (calls on " +
                    cls + ": " + Join(onClass) + ")");
}

std::string ParamsShown(const TrackedEvent& e) {
    std::string out = "{";
    for (std::size_t i = 0; i < e.params.size(); ++i)
        out += (i ? ", " : "") + e.params[i].first + "=" + e.params[i].second;
    return out + "}";
}

void ExpectEvent(ScriptContext& c, const ParsedStep& s) {
    const CallRecorder& rec = Sim(c).Recorder();
    const std::string& name = s.Text(0);
    std::vector<std::pair<std::string, std::string>> wanted;
    for (int i = 1; i <= kMaxEventParams; ++i) {
        if (!s.Has(static_cast<std::size_t>(i))) break;
        const std::string& kv = s.Text(static_cast<std::size_t>(i));
        auto eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) throw StepError("'" + kv + "' is not KEY=VALUE");
        wanted.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    }
    auto events = rec.EventsNamed(name);
    if (events.empty()) {
        std::vector<std::string> names;
        for (const auto& e : rec.Events()) names.push_back(e.name);
        throw StepError("no event '" + name + "' (events so far: " + Join(names) + ")");
    }
    for (const auto& e : events) {
        bool all = std::all_of(wanted.begin(), wanted.end(), [&](const auto& kv) {
            const std::string* v = e.Param(kv.first);
            return v && *v == kv.second;
        });
        if (all) return;
    }
    std::string want;
    for (const auto& [k, v] : wanted) want += (want.empty() ? "" : ", ") + k + "=" + v;
    throw StepError("event '" + name + "' seen " + std::to_string(events.size()) + " time(s), none with " +
                    want + " (last: " + ParamsShown(events.back()) + ")");
}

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
                     Sim(c).SetLoadMode(s.Text(0), *ParseLoadMode(s.Text(1)));
                 }});
    t.push_back({"ads-answer", "WORD:adId loaded|failed", [](ScriptContext& c, const ParsedStep& s) {
                     if (Sim(c).AnswerHeldLoads(s.Text(0), s.Text(1) == "loaded") == 0)
                         throw StepError("no held preload of " + s.Text(0));
                 }});
    t.push_back({"wechat", "code WORD:code",
                 [](ScriptContext& c, const ParsedStep& s) { Sim(c).SetWeChatCode(s.Text(1)); }});
    t.push_back({"wechat", "fail WORD:message",
                 [](ScriptContext& c, const ParsedStep& s) { Sim(c).SetWeChatFailure(s.Text(1)); }});
    t.push_back({"wechat", "silent", [](ScriptContext& c, const ParsedStep&) { Sim(c).SetWeChatSilent(); }});
    t.push_back({"java", "WORD:receiver WORD:method [WORD:text]", [](ScriptContext& c, const ParsedStep& s) {
                     Sim(c).Post(s.Text(0), s.Text(1), s.Has(2) ? s.Text(2) : std::string());
                 }});
    t.push_back({"business", "[WORD:json]", [](ScriptContext& c, const ParsedStep& s) {
                     if (s.Has(0))
                         Sim(c).SendBusinessConfig(s.Text(0));
                     else
                         Sim(c).SendBusinessConfig();
                 }});
    t.push_back({"expect-call", "WORD:class WORD:method [INT:count]", ExpectCall});
    std::string eventArgs = "WORD:name";
    for (int i = 0; i < kMaxEventParams; ++i) eventArgs += " [WORD:key=value]";
    t.push_back({"expect-event", eventArgs, ExpectEvent});
    return t;
}

} // namespace

void RegisterSteps(StepTable& table) {
    for (auto& def : Steps()) table.Add(std::move(def));
}

void RegisterSteps() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& def : Steps()) RegisterStep(std::move(def));
    });
}

} // namespace host::java_sim
