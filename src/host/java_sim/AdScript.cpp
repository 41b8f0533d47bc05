/*
 * Converts ad scripts between text and step lists and gives the message name of each step.
 * Parsing, printing and the message lookup all go through the kSteps table, so text written by
 * ToString parses back to an equal script.
 */
#include "host/java_sim/AdScript.h"

#include <algorithm>
#include <cctype>

namespace host::java_sim {

namespace {

struct StepName {
    AdStep step;
    const char* name;
    const char* message;
};

// Each AdStep needs a row: without one, MessageName returns "" and ToString leaves the step out.
// The names must be lower case, because Parse lowers its input before comparing.
constexpr StepName kSteps[] = {
    {AdStep::Show, "show", "MixtureShow"},    {AdStep::Reward, "reward", "MixtureReward"},
    {AdStep::Click, "click", "MixtureClick"}, {AdStep::Hide, "hide", "MixtureHide"},
    {AdStep::Fail, "fail", "MixtureFail"},
};

std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

} // namespace

const char* MessageName(AdStep step) {
    for (const auto& s : kSteps)
        if (s.step == step) return s.message;
    return "";
}

// "none" succeeds with an empty step list, which differs from the nullopt of a failure. It counts
// only as the whole text: "show,none" is an unknown step. `error` is written only on failure.
std::optional<AdScript> AdScript::Parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<AdScript> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string_view whole = Trim(text);
    if (Lower(whole) == "none") return AdScript{};
    if (whole.empty()) return fail("an empty ad script (use \"none\" for an ad that never answers)");
    AdScript script;
    while (true) {
        auto comma = whole.find(',');
        // Without a comma substr takes the rest. "show,,hide" and "show," both produce an empty
        // item and are refused.
        std::string item = Lower(Trim(whole.substr(0, comma)));
        if (item.empty()) return fail("an empty step in the ad script '" + std::string(text) + "'");
        auto it = std::find_if(std::begin(kSteps), std::end(kSteps),
                               [&](const StepName& s) { return item == s.name; });
        if (it == std::end(kSteps))
            return fail("unknown ad step '" + item + "' (steps: show, reward, click, hide, fail; or none)");
        script.steps.push_back(it->step);
        if (comma == std::string_view::npos) break;
        whole.remove_prefix(comma + 1);
    }
    return script;
}

std::string AdScript::ToString() const {
    if (steps.empty()) return "none";
    std::string out;
    for (AdStep step : steps) {
        for (const auto& s : kSteps)
            if (s.step == step) out += (out.empty() ? "" : ",") + std::string(s.name);
    }
    return out;
}

} // namespace host::java_sim
