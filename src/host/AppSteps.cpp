/*
 * Checks what the app handed to the platform against values given in a script. Each check reads
 * the record kept by the runtime's application object, returns silently on a match and otherwise
 * throws a StepError that shows what was really recorded. The same definitions can go into a given
 * table or the global one.
 */
#include "host/AppSteps.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "host/ScriptContext.h"
#include "host/StepTable.h"

#include <mutex>
#include <string>
#include <vector>

namespace host {

namespace {

std::string Listed(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "\"" : ", \"") + i + "\"";
    return out;
}

void ExpectUrl(ScriptContext& c, const ParsedStep& s) {
    const auto& urls = c.Runtime().App().OpenedUrls();
    // One matching address anywhere in the record is enough, whatever was opened before or after
    // it.
    for (const auto& u : urls)
        if (u.find(s.Text(0)) != std::string::npos) return;
    throw StepError("no opened address contains \"" + s.Text(0) + "\"; opened: " + Listed(urls));
}

void ExpectShare(ScriptContext& c, const ParsedStep& s) {
    std::vector<std::string> seen;
    for (const auto& share : c.Runtime().App().Shares()) {
        // Both conditions must hold for the same share: the package has to match whole, the text
        // only in part.
        if (share.packageName == s.Text(0) && share.text.find(s.Text(1)) != std::string::npos) return;
        seen.push_back(share.packageName + ": " + share.text);
    }
    throw StepError("no share to " + s.Text(0) + " contains \"" + s.Text(1) + "\"; shared: " + Listed(seen));
}

void ExpectClipboard(ScriptContext& c, const ParsedStep& s) {
    const std::string& clip = c.Runtime().App().Clipboard();
    if (clip != s.Text(0))
        throw StepError("the clipboard holds \"" + clip + "\", expected \"" + s.Text(0) + "\"");
}

// Builds a new list on each call, so both registrations can move the definitions out of it.
std::vector<StepDef> Steps() {
    return {
        {"expect-url", "STRING:substring", ExpectUrl},
        {"expect-share", "WORD:package STRING:substring", ExpectShare},
        {"expect-clipboard", "STRING:text", ExpectClipboard},
    };
}

} // namespace

void RegisterAppSteps(StepTable& table) {
    for (auto& def : Steps()) table.Add(std::move(def));
}

void RegisterAppSteps() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& def : Steps()) RegisterStep(std::move(def));
    });
}

} // namespace host
