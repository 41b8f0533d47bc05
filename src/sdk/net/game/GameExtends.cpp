/*
 * Fills the per-game parts of a reply from its JSON fields, in one chain of reads that pairs each
 * key with the member of the same name.
 */
#include "sdk/net/game/GameExtends.h"

namespace QM {

// The keys must keep their exact spelling, including the mixed case of the first letter, as in
// "gameBubble_free" beside "GameBubble__popUp". A member added to the struct needs its own Read
// here, or it keeps its default value.
void ReadFields(engine::json::Fields& f, GameExtends& r) {
    f.Read("gameOpenbox", r.gameOpenbox)
        .Read("gameRegister", r.gameRegister)
        .Read("gameRedEnvelope", r.gameRedEnvelope)
        .Read("gamePassEnvelope", r.gamePassEnvelope)
        .Read("gameRoundTablePlay", r.gameRoundTablePlay)
        .Read("gameBubble", r.gameBubble)
        .Read("gameBubble_free", r.gameBubble_free)
        .Read("GameBubble__popUp", r.GameBubble__popUp)
        .Read("gameMoneyBox", r.gameMoneyBox)
        .Read("gameSingin", r.gameSingin)
        .Read("gameTurnTable", r.gameTurnTable)
        .Read("gameLuckySlot", r.gameLuckySlot)
        .Read("gameLuckyScratch", r.gameLuckyScratch)
        .Read("gameRandomAward", r.gameRandomAward)
        .Read("gameCustom", r.gameCustom)
        .Read("gameRoundTableGetFragment", r.gameRoundTableGetFragment)
        .Read("gameLanternCat", r.gameLanternCat)
        .Read("GameTurnTable__new", r.GameTurnTable__new)
        .Read("GameTurnTable__cash", r.GameTurnTable__cash)
        .Read("GameTaskNewPlayer__task", r.GameTaskNewPlayer__task)
        .Read("GameBubble__timing", r.GameBubble__timing);
}

} // namespace QM
