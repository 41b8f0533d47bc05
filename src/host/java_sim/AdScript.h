#pragma once
// What a simulated rewarded or interstitial ad does once it is asked to show: an ordered list of steps,
// each sent as a message to the ad controller ("MixtureShow", "MixtureReward", ...).
//
// Text form: step names separated by commas, any case, spaces allowed ("show,reward,hide", "Fail"), or
// "none" for an ad that never answers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::java_sim {

enum class AdStep { Show, Reward, Click, Hide, Fail };

// "MixtureShow", "MixtureReward", "MixtureClick", "MixtureHide", "MixtureFail".
const char* MessageName(AdStep step);

struct AdScript {
    std::vector<AdStep> steps;

    // Null (and the reason in `error`) for an unknown step name or an empty item.
    static std::optional<AdScript> Parse(std::string_view text, std::string* error = nullptr);
    // "show,reward,hide"; "none" for no steps.
    std::string ToString() const;

    bool operator==(const AdScript&) const = default;
};

} // namespace host::java_sim
