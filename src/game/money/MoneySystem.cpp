/*
 * Starts the reward systems and puts them in the registry. Four start at once in Init; the
 * walking-step and merge-level systems wait for the GameLanternCat reply, since their setup text
 * comes from it, and are left out when the reply fails or lacks their part. `initialized` limits
 * Init to one run until Clear, and `generation` ties a reply to the Init that asked for it.
 */
#include "game/money/MoneySystem.h"

#include "engine/platform/Log.h"
#include "game/money/Composition.h"
#include "game/money/GameBubble__Timing.h"
#include "game/money/GameClient.h"
#include "game/money/GameTurnTable.h"
#include "game/money/GameTurnTable__Cash.h"
#include "game/money/StepSystem.h"
#include "game/money/TaskSystem.h"
#include "sdk/net/game/GameData.h"

#include <nlohmann/json.hpp>

namespace MoneySystem {

namespace {

constexpr const char* kLanternCat = "GameLanternCat";

// The indented JSON text of a free-JSON value; empty for an absent (null) one.
std::string JsonText(const nlohmann::json& value) {
    // Empty text later means that no system is made for that part. An empty object gives "{}",
    // which is not empty and does get its system.
    if (value.is_null()) return {};
    // By default dump throws on invalid UTF-8; the replace handler writes a substitute character
    // instead, so one bad server string does not abort the handling of the reply.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

MoneySystem& MoneySystem::instance() {
    static MoneySystem registry;
    return registry;
}

void MoneySystem::Init(bool) {
    if (initialized) {
        engine::Log::Warning("MoneySystem: Init has already run; ignored");
        return;
    }
    // Set before the first request, so a call made from within a reply is refused too.
    initialized = true;

    // A request without a network (or without a game client) answers inside this call.
    const unsigned asked = generation;
    GameClient::FetchGameInfo(kLanternCat, [this, asked](bool success, const std::optional<std::string>& code,
                                                         const std::optional<std::string>& errMsg,
                                                         std::shared_ptr<QM::GameData> data) {
        // Clear raises `generation`, so a reply asked for under 4 is dropped once it stands at 5.
        // Without this check a late reply would add systems to a registry that has been cleared.
        if (asked != generation) return;
        OnLanternCatState(success, code, errMsg, data);
    });

    // The systems are created as shared pointers before their Init runs, because the wheel's Init,
    // for one, takes a weak pointer to itself, which would be empty without an owner.
    auto wheel = std::make_shared<GameTurnTable>();
    wheel->Init(std::nullopt);
    Register(wheel);

    auto cash = std::make_shared<GameTurnTable__Cash>();
    cash->Init(std::nullopt);
    Register(cash);

    auto tasks = std::make_shared<TaskSystem>();
    tasks->Init(std::nullopt);
    Register(tasks);

    auto timing = std::make_shared<GameBubble__Timing>();
    timing->Init(std::nullopt);
    Register(timing);
}

void MoneySystem::OnLanternCatState(bool success, const std::optional<std::string>& code,
                                    const std::optional<std::string>& errMsg,
                                    const std::shared_ptr<QM::GameData>& data) {
    if (!success) {
        engine::Log::Warning("MoneySystem: no GameLanternCat state (" + errMsg.value_or("") +
                             "); no walking-step or merge-level rewards in this run");
        return;
    }
    const QM::GameLanternCat* lantern =
        data && data->extensions ? data->extensions->gameLanternCat.get() : nullptr;
    // Lets a missing lantern record go through JsonText as null, so its parts come out as empty
    // text.
    const nlohmann::json none;
    const std::string stepAward = JsonText(lantern ? lantern->stepAward : none);
    const std::string compositionAwards = JsonText(lantern ? lantern->compositionAwards : none);

    engine::Log::Info("连接服务器！！！=True  code= " + code.value_or("") +
                      " errMsg=  " + errMsg.value_or(""));
    engine::Log::Info("gameLanternCat.stepAwards=====" + stepAward);
    engine::Log::Info("gameLanternCat.scenics====" + JsonText(lantern ? lantern->scenics : none));
    engine::Log::Info("gameLanternCat.cities====" + JsonText(lantern ? lantern->cities : none));
    engine::Log::Info("gameLanternCat.compositionAwards====" + compositionAwards);

    // The two parts are judged separately: a reply with only `stepAward` brings the step system
    // and no Composition.
    if (!stepAward.empty()) {
        auto steps = std::make_shared<StepSystem>();
        steps->Init(stepAward);
        Register(steps);
    }
    if (!compositionAwards.empty()) {
        auto composition = std::make_shared<Composition>();
        composition->Init(compositionAwards);
        Register(composition);
    }
}

void MoneySystem::Clear() {
    dictionary.clear();
    initialized = false;
    // Makes replies that are still pending stale; the next Init asks under the new number.
    ++generation;
}

// Only logs the refusal. The spelling of the type name depends on the toolchain, so it is fit for
// reading but not for comparing.
void MoneySystem::RefuseSecond(const std::type_info& type) {
    engine::Log::Error(std::string("MoneySystem: a system of type ") + type.name() +
                       " is already registered; the new one is refused");
}

void MoneySystem::RefuseNull(const std::type_info& type) {
    engine::Log::Error(std::string("MoneySystem: refused a null system of type ") + type.name());
}

} // namespace MoneySystem
