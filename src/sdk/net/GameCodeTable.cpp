/*
 * Answers lookups on reward-game codes from two constant tables: one gives the operations of a
 * code, the other its key in a reply. Find tries the fixed codes first and falls back to the
 * shared custom entry when IsCustomBubble accepts the code. ExtensionKey searches the second table
 * alone, so a code can be known to one and not to the other.
 */
#include "sdk/net/GameCodeTable.h"

#include <array>
#include <utility>

namespace QM {

namespace {

constexpr std::uint8_t S = GameCodeTable::Start;
constexpr std::uint8_t F = GameCodeTable::Finished;
constexpr std::uint8_t D = GameCodeTable::Doubled;
constexpr std::uint8_t T = GameCodeTable::Stat;

// The prefix entry must stay last: Requested cuts off the final element and Find returns it
// through back(). Operations are OR-ed bits, so S | F | T is 1 + 2 + 8 = 11.
constexpr std::array<GameCodeTable::Entry, 17> kRequested{{
    {"GameLanternCat", S | F},
    {"GameMoneyBox", S | F},
    {"GameBubble", S | F | T},
    {"GameBubble__free", F},
    {"GameBubble__timing", S | F},
    {"GameBubble__popUp", F},
    {"GameTaskNewPlayer__task", S | F},
    {"GameTurnTable__new", S | F},
    {"GameTurnTable__cash", S | F},
    {"GameRegister", S | F},
    {"GamePassEnvelope", S | F | T},
    {"GameRedEnvelope", S | F | T},
    {"GameRoundTablePlay", S | F | D | T},
    {"GameRoundTableGetFragment", F},
    {"GetGameRoundTableExFragment", F},
    {"GameOtherConfig", F},
    {"GameBubble__", S | F | T}, // prefix of the custom bubble games, matched by IsCustomBubble
}};

// GameOtherConfig and GetGameRoundTableExFragment are requested but have no row here, so
// ExtensionKey gives an empty view for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kExtensionKeys{{
    {"GameOpenbox", "gameOpenbox"},
    {"GameRegister", "gameRegister"},
    {"GameRedEnvelope", "gameRedEnvelope"},
    {"GamePassEnvelope", "gamePassEnvelope"},
    {"GameRoundTablePlay", "gameRoundTablePlay"},
    {"GameBubble", "gameBubble"},
    {"GameBubble__free", "gameBubble_free"},
    {"GameBubble__popUp", "GameBubble__popUp"},
    {"GameMoneyBox", "gameMoneyBox"},
    {"GameSignin", "gameSingin"},
    {"GameTurnTable", "gameTurnTable"},
    {"GameLuckySlot", "gameLuckySlot"},
    {"GameLuckyScratch", "gameLuckyScratch"},
    {"GameRandomAward", "gameRandomAward"},
    {"GameEvents", "gameCustom"},
    {"GameRoundTableGetFragment", "gameRoundTableGetFragment"},
    {"GameLanternCat", "gameLanternCat"},
    {"GameTurnTable__new", "GameTurnTable__new"},
    {"GameTurnTable__cash", "GameTurnTable__cash"},
    {"GameTaskNewPlayer__task", "GameTaskNewPlayer__task"},
    {"GameBubble__timing", "GameBubble__timing"},
}};

} // namespace

std::span<const GameCodeTable::Entry> GameCodeTable::Requested() {
    // Leaves out the prefix entry, so 16 of the 17 are seen by callers and by the loops below.
    return {kRequested.data(), kRequested.size() - 1};
}

const GameCodeTable::Entry* GameCodeTable::Find(std::string_view gameCode) {
    for (const Entry& e : Requested())
        if (e.gameCode == gameCode) return &e;
    // The result carries the bare prefix as its gameCode, not the code that was asked for.
    if (IsCustomBubble(gameCode)) return &kRequested.back();
    return nullptr;
}

bool GameCodeTable::IsCustomBubble(std::string_view gameCode) {
    // The bare prefix "GameBubble__" is refused for having no name after it, and "GameBubble" for
    // being shorter than the prefix.
    if (!gameCode.starts_with(kCustomBubblePrefix) || gameCode.size() == kCustomBubblePrefix.size())
        return false;
    // "GameBubble__timing" has the prefix but is a fixed code, so it is not custom; a name outside
    // the table, such as "GameBubble__abc", is.
    for (const Entry& e : Requested())
        if (e.gameCode == gameCode) return false;
    return true;
}

std::string_view GameCodeTable::ExtensionKey(std::string_view gameCode) {
    for (const auto& [code, key] : kExtensionKeys)
        if (code == gameCode) return key;
    return {};
}

} // namespace QM
