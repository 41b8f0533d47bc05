#pragma once
// The reward games the system asks the server for, with the operations each is used with, and the key
// under which a reply's `extensions` carries each game's typed part (the member name of GameExtends,
// which for some games differs from the code: "GameBubble__free" -> "gameBubble_free", "GameSignin" ->
// "gameSingin", "GameEvents" -> "gameCustom"). Codes that start with "GameBubble__" and are not listed
// are custom bubble games, read in the free-JSON form under their own code.
#include <cstdint>
#include <span>
#include <string_view>

namespace QM {

class GameCodeTable {
  public:
    GameCodeTable() = delete;

    enum Operation : std::uint8_t { Start = 1, Finished = 2, Doubled = 4, Stat = 8 };

    struct Entry {
        std::string_view gameCode;
        std::uint8_t operations; // Operation bits
    };

    static constexpr std::string_view kCustomBubblePrefix = "GameBubble__";

    // The fixed codes the system requests, in a stable order. (Daily tasks claim with the code each task
    // names, and the settlement screen doubles whatever code it settles; those are not fixed.)
    static std::span<const Entry> Requested();
    // The entry of a fixed code, or the one shared entry of the custom bubble games; null otherwise.
    static const Entry* Find(std::string_view gameCode);
    // Whether a code is a custom bubble game: the prefix and a non-empty name that is no fixed code.
    static bool IsCustomBubble(std::string_view gameCode);
    // The GameExtends key of a game's typed part; empty for a code without one.
    static std::string_view ExtensionKey(std::string_view gameCode);
};

} // namespace QM
