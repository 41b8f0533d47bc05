/*
 * Holds fixed text constants that can be passed as they are to the std::string_view key parameters
 * of Notification.
 */
#pragma once
// Text keys kept for payloads of the bus; nothing in the game uses them at present.
#include <string_view>

class EventKey {
  public:
    // Deleting the constructor leaves the class as a plain scope for its constants.
    EventKey() = delete;

    // Each view points at a string literal, which lives as long as the process, so copies of it
    // may be kept freely. Compare them by content.
    static constexpr std::string_view UpdateMoney = "UpdateMoney";
    static constexpr std::string_view UpdateScore = "UpdateScore";
    static constexpr std::string_view UpdateLevel = "UpdateLevel";
    static constexpr std::string_view UpdateName = "UpdateName";
    static constexpr std::string_view UpdateRefreshCount = "UpdateRefreshCount";
    static constexpr std::string_view UpdateHammerCount = "UpdateHammerCount";
    static constexpr std::string_view UpdateChangeColorCount = "UpdateChangeColorCount";
    static constexpr std::string_view UpdateSound = "UpdateSound";
    static constexpr std::string_view UpdateAvatar = "UpdateAvatar";
    static constexpr std::string_view FunctionOpen = "FunctionOpen";
    static constexpr std::string_view UpdateAward = "UpdateAward";
    static constexpr std::string_view ClearBlock = "ClearBlock";
};
