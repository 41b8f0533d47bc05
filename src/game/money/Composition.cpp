/*
 * Turns each merge message into one award claim to the server and passes the awards it pays on as
 * a new message. Init subscribes the handler, Upgrade sends the claim, and the reply callback
 * forwards the awards. No state is kept between merges, so each claim stands alone.
 */
#include "game/money/Composition.h"

#include "engine/platform/Log.h"
#include "framework/messages/LanternEvent.h"
#include "framework/messages/MessageDispacher.h"
#include "framework/messages/Notification.h"
#include "game/data/Payload.h"
#include "game/money/GameClient.h"
#include "sdk/net/game/GameData.h"
#include "sdk/net/game/GameServerRequestExtends.h"

#include <string>

namespace MoneySystem {

void Composition::Init(const std::optional<std::string>&) {
    // The weak pointer is empty until a shared_ptr owns the object, so a call on a stack object
    // only logs the error and subscribes nothing.
    const std::shared_ptr<Composition> self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("Composition: not owned by a shared pointer; it hears no merge messages");
        return;
    }
    MessageDispacher::Instance().AddNotification(LanternEvent::Upgrade,
                                                 DelMessageHandle::Of(self, &Composition::Upgrade));
}

void Composition::Upgrade(Notification& notification) {
    auto extends = std::make_shared<QM::GameServerRequestExtends>();
    if (std::shared_ptr<Parlor::Entity> cat = Parlor::CatOf(notification, "newEntity"))
        extends->level = std::to_string(cat->level);
    GameClient::FetchGameAward(
        GameCode,
        [](bool success, const std::optional<std::string>&, const std::optional<std::string>&,
           std::shared_ptr<QM::GameData> data) {
            // The callback captures nothing, so it needs no live Composition when the reply comes.
            // A successful reply with an empty award list sends no message.
            if (!success || !data || data->awards.empty()) return;
            Notification n(LanternEvent::CompositionAward);
            n.SetItem("CompositionAward", data->awards);
            n.Send();
        },
        std::move(extends));
}

} // namespace MoneySystem
