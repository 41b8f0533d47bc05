/*
 * Runs a simulated prize figure on a timer and forwards wheel requests to the game client. Init
 * seeds `total` and starts the timer, whose callback reaches Tick through a weak pointer and so
 * does not keep the wheel alive. Start and Finished do not touch the figure; they give the reply
 * to the caller's callback first and log it afterwards.
 */
#include "game/money/GameTurnTable.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "game/money/GameClient.h"
#include "sdk/core/Timer.h"
#include "sdk/net/game/GameData.h"

#include <optional>
#include <string>
#include <utility>

namespace MoneySystem {

namespace {

// Ranges of the figure's steps; upper ends excluded.
constexpr int kSeedMin = 100, kSeedEnd = 240;
constexpr int kRaiseMin = 160, kRaiseEnd = 450;
// A raise averages 304.5 and a drop 134.5, so at even odds the figure climbs by about 85 a second.
constexpr int kLowerMin = 60, kLowerEnd = 210;

} // namespace

GameTurnTable::~GameTurnTable() {
    if (timer) timer->Destroy();
}

void GameTurnTable::Init(const std::optional<std::string>&) {
    int seconds = 0;
    if (engine::Runtime* rt = engine::Runtime::Current()) {
        const engine::DateTime now = rt->GetClock().Now();
        // At 10:00:00 this is 36,000; a seed draw of 200 then gives a total of 36,000 x 200 / 2 =
        // 3,600,000.
        seconds = now.Hour() * 3600 + now.Minute() * 60 + now.Second();
    } else {
        engine::Log::Warning("GameTurnTable: no runtime clock; the prize pool starts from midnight");
    }
    Second = seconds;
    // At most 86,399 x 239: well inside 32 bits.
    total = seconds * engine::Random::Range(kSeedMin, kSeedEnd) / 2;

    std::weak_ptr<GameTurnTable> self = weak_from_this();
    // A repeated Init ends the previous timer before its pointer is replaced, so that one timer
    // drives the figure.
    if (timer) timer->Destroy();
    timer = QM::Timer::Create(
        1, -1,
        [self] {
            if (auto wheel = self.lock()) wheel->Tick();
        },
        true);
    timer->Start();
}

void GameTurnTable::Tick() {
    if (engine::Random::Value() > 0.5f) {
        total += engine::Random::Range(kRaiseMin, kRaiseEnd);
        return;
    }
    total -= engine::Random::Range(kLowerMin, kLowerEnd);
    // From 50, a drop of 100 gives -50, and a raise of 200 then brings 150.
    if (total < 0) total += engine::Random::Range(kRaiseMin, kRaiseEnd);
}

void GameTurnTable::Start(Callback callback) {
    GameClient::FetchGameInfo(
        GameCode, [callback = std::move(callback)](bool success, const std::optional<std::string>& code,
                                                   const std::optional<std::string>& errMsg,
                                                   std::shared_ptr<QM::GameData> data) {
            // The lambda holds the callback but not the wheel, so the answer does not depend on
            // the wheel still existing. An empty callback is allowed.
            if (callback) callback(success, data);
            GameClient::LogAnswer(GameCode, "state", success, code, errMsg);
        });
}

void GameTurnTable::Finished(Callback callback) {
    GameClient::FetchGameAward(
        GameCode, [callback = std::move(callback)](bool success, const std::optional<std::string>& code,
                                                   const std::optional<std::string>& errMsg,
                                                   std::shared_ptr<QM::GameData> data) {
            if (callback) callback(success, data);
            GameClient::LogAnswer(GameCode, "claim", success, code, errMsg);
        });
}

} // namespace MoneySystem
