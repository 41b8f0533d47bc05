#pragma once
// A whole number written as text by hand or by a server: blanks around it and one leading "+" allowed,
// then decimal digits (with an optional "-") within the 32-bit range. Nothing for anything else.
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace Parlor {

inline std::optional<int> ParseWholeNumber(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace Parlor
