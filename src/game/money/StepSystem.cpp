/*
 * Turns walking messages into server claims and the answers into the next threshold. Init reads
 * the award record, draws a threshold and subscribes Walk last, so a message never meets a
 * half-prepared object. Walk hands each distance to Compare, which keeps the running sum and sends
 * the claim; OnClaimed then publishes the awards and may replace `step` and the threshold. The sum
 * and the threshold are the state shared between these steps.
 */
#include "game/money/StepSystem.h"

#include "engine/core/Random.h"
#include "engine/platform/Log.h"
#include "framework/data/StaticCategory.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/money/GameClient.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace MoneySystem {

namespace {

// The record of a JSON value; nullopt (logged) when it is not one.
std::optional<StepItem> ReadStepItem(const nlohmann::json& value) {
    // ReadJson can throw after filling some fields, so it works on a local record; callers replace
    // `step` only with one that was read completely.
    StepItem item;
    try {
        engine::json::ReadJson(value, item, engine::json::Names::IgnoreCase);
    } catch (const engine::json::FieldError& e) {
        engine::Log::Warning(std::string("StepSystem: unreadable step-award record: ") + e.what());
        return std::nullopt;
    }
    return item;
}

} // namespace

void StepSystem::Init(const std::optional<std::string>& json) {
    stepIndex = 0;
    // The false argument makes bad text a discarded value instead of an exception. `step` then
    // keeps its content; in a new object that is the range 0 to 0, which switches claims off.
    const nlohmann::json value = nlohmann::json::parse(json.value_or(""), nullptr, false);
    if (value.is_discarded())
        engine::Log::Warning("StepSystem: the step-award record is not JSON");
    else if (std::optional<StepItem> item = ReadStepItem(value))
        step = *item;
    NewThreshold();

    const std::shared_ptr<StepSystem> self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("StepSystem: not owned by a shared pointer; it hears no walking messages");
        return;
    }
    MessageDispacher::Instance().AddNotification(LanternEvent::AlreadyJourney,
                                                 DelMessageHandle::Of(self, &StepSystem::Walk));
}

void StepSystem::Walk(Notification& notification) { Compare(notification.GetFloat("Step")); }

void StepSystem::NewThreshold() {
    // A range of 100 to 200 draws 100 to 199, while 100 to 100 gives 100 without a draw.
    const int threshold =
        step.rangeMax > step.rangeMin ? engine::Random::Range(step.rangeMin, step.rangeMax) : step.rangeMin;
    stepNumber = static_cast<float>(threshold);
    if (stepNumber <= 0)
        engine::Log::Warning("StepSystem: walking-step range " + std::to_string(step.rangeMin) + " to " +
                             std::to_string(step.rangeMax) +
                             " gives no threshold above 0; no walking-step claims in this run");
}

std::string StepSystem::StepText(float distance) {
    return Fernwood::SDK::StaticCategory::FormatGeneral(distance, 7);
}

void StepSystem::Compare(float distance) {
    // Without this test a threshold of 0 would be reached by every message, and each one would
    // send a claim.
    if (stepNumber <= 0) return;
    stepIndex += distance;
    // With a threshold of 50 and a sum of 48, a message of 5 makes 53: the claim carries "5", not
    // 53, and the sum restarts at 0.
    if (stepNumber > stepIndex) return;

    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    extends->step = StepText(distance);
    std::weak_ptr<StepSystem> self = weak_from_this();
    GameClient::FetchGameAward(
        GameCode,
        [self](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
               std::shared_ptr<QM::GameData> data) {
            if (!success) return;
            if (auto steps = self.lock()) steps->OnClaimed(data);
        },
        std::move(extends));
    // Counting starts again at once; what lies beyond the threshold is dropped.
    stepIndex = 0;
}

void StepSystem::OnClaimed(const std::shared_ptr<QM::GameData>& data) {
    if (!data) return;
    if (!data->awards.empty()) {
        Notification n(LanternEvent::stepAward);
        n.SetItem("stepAward", data->awards);
        n.Send();
    }
    const QM::GameLanternCat* lantern = data->extensions ? data->extensions->gameLanternCat.get() : nullptr;
    // An answer without a usable record keeps the current threshold for the next round; the awards
    // have already gone out above.
    if (!lantern || lantern->stepAward.is_null()) return;
    if (std::optional<StepItem> item = ReadStepItem(lantern->stepAward)) {
        step = *item;
        NewThreshold();
    }
}

} // namespace MoneySystem
