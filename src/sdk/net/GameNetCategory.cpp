/*
 * Both calls build the full game code, start a request on the game client's pipeline and finish in
 * a lambda that owns the caller's callback, so nothing here has to outlive the call. The state
 * call picks one member out of the reply's extensions; the award call edits its own copy of the
 * reply's awards before handing it on. Coins are credited before the caller's callback runs, so a
 * callback can rely on the credit having been made.
 */
#include "sdk/net/GameNetCategory.h"

#include "engine/io/JsonFields.h"
#include "engine/platform/Log.h"
#include "sdk/ads/EventTrackCategory.h"
#include "sdk/core/QMGlobalData.h"
#include "sdk/net/TextDict.h"
#include "sdk/net/game/GameServerDynamicResponse.h"

#include <exception>
#include <utility>

namespace QM {

namespace {

constexpr int kCoinAward = 0;
constexpr int kMoneyAward = 8;
constexpr float kCoinsPerYuan = 10000.0f;

// The game's member of free-JSON extensions as a bubble record; null when it is missing or unreadable.
std::shared_ptr<GameRedBubble> BubbleOf(const nlohmann::json& extensions, const std::string& fullCode) {
    if (!extensions.is_object()) return nullptr;
    auto member = extensions.find(fullCode);
    if (member == extensions.end() || member->is_null()) return nullptr;
    auto record = std::make_shared<GameRedBubble>();
    // A throw here would leave through the reply callback. Caught, it costs only the record, so a
    // caller can receive success true with a null `gameRed`.
    try {
        engine::json::ReadJson(*member, *record, engine::json::Names::IgnoreCase, fullCode);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("GameNetCategory: unreadable bubble state: ") + e.what());
        return nullptr;
    }
    return record;
}

} // namespace

void GameNetCategory::FetchCustomGameInfo(GameNet& gameNet, const std::string& gameCode,
                                          FetchCustomGameInfoComplete fetchGameComplete) {
    const std::string fullCode = kCustomPrefix + gameCode;
    engine::Log::Info("FetchCustomGameInfo: " + fullCode);
    gameNet.StartRequest<GameServerDynamicResponse>(
        gameNet.CreateRequest(fullCode, nullptr), GameNet::API_GAME_INFO,
        [fullCode, done = std::move(fetchGameComplete)](bool success, GameServerDynamicResponse reply) {
            std::shared_ptr<GameRedBubble> record;
            if (success && reply.data) record = BubbleOf(reply.data->extensions, fullCode);
            if (done) done(success, std::to_string(reply.code), reply.msg, std::move(record));
        });
}

void GameNetCategory::FetchCustomGameAward(GameNet& gameNet, const std::string& gameCode,
                                           FetchCustomGameAwardComplete fetchGameComplete,
                                           std::shared_ptr<GameServerRequestExtends> extends) {
    const std::string fullCode = kCustomPrefix + gameCode;
    // These parameters go out with the request event and, as a copy in the lambda, with the
    // outcome event; the lambda is mutable because the failure branch adds a field.
    TextDict params{{"gamecode", fullCode}};
    EventTrackCategory::Track("addcoin_request", params);
    gameNet.StartRequest<GameServerDynamicResponse>(
        gameNet.CreateRequest(fullCode, std::move(extends)), GameNet::API_GAME_REWARD,
        [params, done = std::move(fetchGameComplete)](bool success, GameServerDynamicResponse reply) mutable {
            std::shared_ptr<std::vector<GameAward>> awards;
            // Built for a failed reply too, so the callback may receive awards with success false;
            // those are neither credited nor converted.
            if (reply.data) awards = std::make_shared<std::vector<GameAward>>(reply.data->awards);
            if (success && awards) {
                for (GameAward& award : *awards) {
                    if (award.awardType != kCoinAward) continue;
                    // The credit must come before the conversion: an amount of 20000 adds 20000
                    // coins here and then leaves as type 8 with amount 2.
                    QMGlobalData::coinAmount(QMGlobalData::coinAmount() + award.amount);
                    award.awardType = kMoneyAward;
                    award.amount /= kCoinsPerYuan;
                }
                EventTrackCategory::Track("addcoin_success", params);
            } else {
                params.Set("reason", reply.msg);
                EventTrackCategory::Track("addcoin_fail", params);
            }
            if (done) done(success, std::to_string(reply.code), reply.msg, std::move(awards));
        });
}

} // namespace QM
