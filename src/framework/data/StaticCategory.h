#pragma once
// Culture-safe parsing of amounts and compact number formatting with K, M and B units and up to two
// decimals.
//
// The device culture of the phones the game ships to writes "." as decimal point and "," as group
// separator; the process locale is never consulted.
#include <string>
#include <string_view>

namespace Fernwood::SDK {

class StaticCategory {
  public:
    StaticCategory() = delete;

    // Parses an amount. Accepted: optional blanks, an optional "+" or "-", digits with an optional "."
    // and fraction (at least one digit in all), an optional exponent ("e" or "E", optional sign,
    // digits), optional blanks; "," group separators anywhere between the first digit and the decimal
    // point ("1,500" is 1500, "1,5" is 15); also "NaN", "Infinity" and "-Infinity". Anything else throws
    // std::invalid_argument; a value beyond the float range throws std::out_of_range (a value too small
    // reads as 0).
    static float SafeParse(std::string_view amount);

    // Two-decimal units: 1234 -> "1.23K", 1500 -> "1.5K", 2000 -> "2K", 12.345 -> "12.34",
    // 1234567 -> "1.23M", 1234567890 -> "1.23B". Exponent texts ("1.5E+07") are expanded first and ","
    // is read as a decimal point. `temp` is not used.
    static std::string NumberToUnit(std::string value, bool temp);
    // The number in general format first: 15 significant digits for a double, 7 for a float, exponent
    // notation ("1.5E+07") from the precision on.
    static std::string NumberToUnit(double value);
    static std::string NumberToUnit(float value);

    // Expands "<a>.<b>E+<e>" into a, b and e - len(b) zeros (none when negative); any text lacking one
    // of ".", "E" or "+" is returned unchanged. Throws std::invalid_argument when the exponent is not a
    // number (or "E" precedes "."), std::out_of_range when it exceeds 400.
    static std::string GetRealNum(const std::string& num);
    // As FWCatogery::CombineFloat, with "," as separator when `value` contains one.
    static std::string CombineFloatTemp(const std::string& value, int lenth);
    // As FWCatogery::NumberTrim with the same choice of separator; then every blank is removed.
    static std::string NumberTrimTemp(std::string s);

    // .NET-style general format of `value` with `precision` significant digits (1 to 17): fixed notation
    // when the decimal exponent is above -5 and below the precision, else "d.dddE+XX" with at least two
    // exponent digits; trailing zeros dropped; "NaN", "Infinity", "-Infinity".
    static std::string FormatGeneral(double value, int precision);
};

} // namespace Fernwood::SDK
