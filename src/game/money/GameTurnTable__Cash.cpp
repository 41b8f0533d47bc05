/*
 * Sends the cash wheel's state and claim requests and copies the ticket counts out of successful
 * replies. The reply handlers reach the wheel through a weak pointer: if it is gone, the counts
 * are skipped but the callback still runs. Start stores the counts before the callback and
 * Finished after it, and callers rely on that difference.
 */
#include "game/money/GameTurnTable__Cash.h"

#include "game/money/GameClient.h"
#include "sdk/net/game/GameData.h"

#include <optional>
#include <string>
#include <utility>

namespace MoneySystem {

void GameTurnTable__Cash::Init(const std::optional<std::string>&) { Start(nullptr); }

void GameTurnTable__Cash::KeepCounts(const std::shared_ptr<QM::GameData>& data) {
    const GameTurnTable__CashEntity* cash =
        data && data->extensions ? data->extensions->GameTurnTable__cash.get() : nullptr;
    // Missing data, extensions or cash record all end up as null here, so both counts keep their
    // last values together.
    if (!cash) return;
    haveTickets = cash->haveTickets;
    Tickets = cash->tickets;
}

void GameTurnTable__Cash::Start(Callback callback) {
    std::weak_ptr<GameTurnTable__Cash> self = weak_from_this();
    GameClient::FetchGameInfo(
        GameCode, [self, callback = std::move(callback)](bool success, const std::optional<std::string>& code,
                                                         const std::optional<std::string>& errMsg,
                                                         std::shared_ptr<QM::GameData> data) {
            // This lock lasts to the end of the handler, so the wheel stays alive while the
            // callback runs.
            auto wheel = self.lock();
            if (success && wheel) wheel->KeepCounts(data);
            if (callback) callback(success, data);
            GameClient::LogAnswer(GameCode, "state", success, code, errMsg);
        });
}

void GameTurnTable__Cash::Finished(Callback callback) {
    std::weak_ptr<GameTurnTable__Cash> self = weak_from_this();
    GameClient::FetchGameAward(
        GameCode, [self, callback = std::move(callback)](bool success, const std::optional<std::string>& code,
                                                         const std::optional<std::string>& errMsg,
                                                         std::shared_ptr<QM::GameData> data) {
            // With 30 tickets held and 20 in the reply, the callback still reads 30; the store
            // that follows makes it 20.
            if (callback) callback(success, data);
            if (auto wheel = self.lock(); success && wheel) wheel->KeepCounts(data);
            GameClient::LogAnswer(GameCode, "claim", success, code, errMsg);
        });
}

} // namespace MoneySystem
