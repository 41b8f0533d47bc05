/*
 * Parses amounts into floats and formats numbers with K, M and B units and up to two decimals.
 * Parsing checks the text by hand, builds a cleaned copy without group separators and leaves the
 * conversion to std::from_chars. Formatting runs the other way: a float or double first becomes
 * general-format text, exponent text with a point and a plus sign is expanded to plain digits, and
 * the unit is then chosen by counting integer digits. Decimals are cut rather than rounded at that
 * last stage. All functions are stateless.
 */
#include "framework/data/StaticCategory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Fernwood::SDK {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

[[noreturn]] void Malformed(std::string_view amount) {
    throw std::invalid_argument("not a number: \"" + std::string(amount) + "\"");
}

// Decimal exponent of the leading significant digit of int.frac * 10^exponent (the number is not 0).
long long ScientificExponent(std::string_view integer, std::string_view fraction, long long exponent) {
    std::size_t p = integer.find_first_not_of('0');
    if (p != std::string_view::npos) return static_cast<long long>(integer.size() - p - 1) + exponent;
    std::size_t q = fraction.find_first_not_of('0');
    return exponent - static_cast<long long>(q + 1);
}

// With `lenth` 2, "12.345" gives "12.34". Text after a second separator is dropped, so "1.234.567"
// gives "1.23".
std::string CombineWith(const std::string& value, int lenth, char sep) {
    std::size_t at = value.find(sep);
    if (at == std::string::npos) return value;
    std::size_t next = value.find(sep, at + 1);
    std::string second = value.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (second.empty()) return value;
    std::size_t keep = std::min(second.size(), static_cast<std::size_t>(std::max(lenth, 0)));
    return value.substr(0, at + 1) + second.substr(0, keep);
}

// Bounds the zeros GetRealNum may append; the largest double has exponent 308, so it still fits.
constexpr int kMaxExpansion = 400;

} // namespace

float StaticCategory::SafeParse(std::string_view amount) {
    // Texts with "," are read with the device culture, the others with the invariant rules; both write
    // "." as decimal point, and only the device culture's "," can appear, so one grammar serves both.
    std::size_t b = 0, e = amount.size();
    while (b < e && IsWhite(amount[b])) ++b;
    while (e > b && IsWhite(amount[e - 1])) --e;
    std::string_view t = amount.substr(b, e - b);
    // These names must match exactly, including case; "+Infinity" falls through to the digit scan
    // and is refused.
    if (t == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (t == "Infinity") return std::numeric_limits<float>::infinity();
    if (t == "-Infinity") return -std::numeric_limits<float>::infinity();

    std::string clean;
    clean.reserve(t.size());
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        // Only the minus is copied, because std::from_chars doesn't accept a leading plus.
        if (negative) clean.push_back('-');
        ++i;
    }
    std::string integer;
    while (i < t.size()) {
        if (IsDigit(t[i]))
            integer.push_back(t[i]);
        else if (t[i] != ',' || integer.empty()) // group separators only after the first digit
            break;
        ++i;
    }
    std::string fraction;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) fraction.push_back(t[i++]);
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (integer.empty() && fraction.empty()) Malformed(amount);
    long long exponent = 0;
    std::string exponentText;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
        if (i >= t.size() || !IsDigit(t[i])) Malformed(amount);
        for (; i < t.size() && IsDigit(t[i]); ++i) {
            exponentText.push_back(t[i]);
            // The cap keeps a very long exponent from overflowing. It affects only the range
            // decision below; `exponentText` keeps every digit for the conversion.
            exponent = std::min<long long>(exponent * 10 + (t[i] - '0'), 1'000'000);
        }
        if (expNegative) {
            exponent = -exponent;
            exponentText.insert(0, "-");
        }
    }
    // Anything left over makes the whole text invalid, such as the "a" in "12a" or a comma after
    // the decimal point.
    if (i != t.size()) Malformed(amount);

    clean += integer.empty() ? "0" : integer;
    if (!fraction.empty()) clean += "." + fraction;
    if (!exponentText.empty()) clean += "e" + exponentText;
    float value = 0;
    auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (ec == std::errc() && ptr == clean.data() + clean.size()) return value;
    // from_chars reports too large and too small with the same code, so the exponent decides:
    // "1e39" gives 39 and throws, "1e-50" gives -50 and reads as zero with its sign kept.
    if (ec == std::errc::result_out_of_range) {
        if (ScientificExponent(integer, fraction, exponent) >= 0)
            throw std::out_of_range("number beyond the float range: \"" + std::string(amount) + "\"");
        return negative ? -0.0f : 0.0f;
    }
    Malformed(amount);
}

std::string StaticCategory::NumberToUnit(std::string value, bool temp) {
    // Expansion must come first, while the point and exponent are intact. "1.5E+07" becomes
    // "15000000", then "15.000000", "15.00", "15" and finally "15M".
    value = GetRealNum(value);
    std::replace(value.begin(), value.end(), ',', '.');
    std::string integer = value.substr(0, value.find('.'));
    std::size_t n = integer.size();
    if (n <= 3) return NumberTrimTemp(CombineFloatTemp(value, 2));
    std::string unit;
    if (n <= 6) {
        integer.insert(n - 3, ".");
        unit = "K";
    } else if (n <= 9) {
        integer.insert(n - 6, ".");
        unit = "M";
    } else {
        integer.insert(n - 9, ".");
        // Recursion handles values past 999 billion: "1234567890123" becomes "1234.567890123",
        // which formats as "1.23K" and ends as "1.23KB".
        return NumberToUnit(integer, temp) + "B";
    }
    return NumberTrimTemp(CombineFloatTemp(integer, 2)) + unit;
}

std::string StaticCategory::NumberToUnit(double value) {
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
    return NumberToUnit(FormatGeneral(value, 15), false);
}

std::string StaticCategory::NumberToUnit(float value) {
    // Widening to double is exact but exposes the float's error; seven digits remove it again, so
    // 0.1f is written as "0.1".
    return NumberToUnit(FormatGeneral(static_cast<double>(value), 7), false);
}

std::string StaticCategory::GetRealNum(const std::string& num) {
    std::size_t dot = num.find('.');
    std::size_t e = num.find('E');
    if (dot == std::string::npos || e == std::string::npos || num.find('+') == std::string::npos) return num;
    if (e < dot) throw std::invalid_argument("exponent before the decimal point: \"" + num + "\"");
    std::string between = num.substr(dot + 1, e - dot - 1);

    std::string_view expText(num);
    expText.remove_prefix(e + 1);
    // from_chars would reject the plus sign, so it is removed first.
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    int exponent = 0;
    auto [ptr, ec] = std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    if (expText.empty() || ptr != expText.data() + expText.size() || ec == std::errc::invalid_argument)
        throw std::invalid_argument("not an exponent: \"" + num + "\"");
    if (ec == std::errc::result_out_of_range || exponent > kMaxExpansion)
        throw std::out_of_range("exponent too large: \"" + num + "\"");

    // The decimals already supply some of the places: "1.5E+07" has one, so six zeros follow "15".
    // The subtraction is signed because the result may fall below zero.
    long long zeros = static_cast<long long>(exponent) - static_cast<long long>(between.size());
    return num.substr(0, dot) + between + std::string(static_cast<std::size_t>(std::max(zeros, 0LL)), '0');
}

std::string StaticCategory::CombineFloatTemp(const std::string& value, int lenth) {
    return CombineWith(value, lenth, value.find(',') != std::string::npos ? ',' : '.');
}

std::string StaticCategory::NumberTrimTemp(std::string s) {
    char sep = s.find(',') != std::string::npos ? ',' : '.';
    while (!s.empty() && (s.back() == '0' || s.back() == sep) && s.find(sep) != std::string::npos)
        s.pop_back();
    std::erase(s, ' ');
    return s;
}

std::string StaticCategory::FormatGeneral(double value, int precision) {
    // Keeps `precision - 1` valid for to_chars and the text well within the buffer: at most 24
    // characters, with sign, 17 digits, point and a three-digit exponent.
    precision = std::clamp(precision, 1, 17);
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";

    char buf[64];
    // Rounding happens here, before the notation is chosen, so a carry is already in the exponent:
    // 9999999.9 at 7 digits becomes 1.000000e+07 and is written "1E+07".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    bool negative = t.front() == '-';
    if (negative) t.remove_prefix(1);
    std::size_t ePos = t.find('e');
    std::string digits;
    for (char c : t.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string_view expText = t.substr(ePos + 1);
    bool expNegative = expText.front() == '-';
    expText.remove_prefix(1); // the sign
    int exponent = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    if (expNegative) exponent = -exponent;

    std::string out = negative ? "-" : "";
    if (exponent > -5 && exponent < precision) {
        if (exponent >= 0) {
            std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
            // Puts back zeros trimmed above that belong to the integer part: 1500 has digits "15"
            // and exponent 3, so two zeros return.
            if (digits.size() < intLen) digits.append(intLen - digits.size(), '0');
            out += digits.substr(0, intLen);
            if (digits.size() > intLen) out += "." + digits.substr(intLen);
        } else {
            // For 0.00012 the exponent is -4, so three zeros go between the point and "12".
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        out.push_back(digits[0]);
        if (digits.size() > 1) out += "." + digits.substr(1);
        int a = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "E-" : "E+";
        if (a < 10) out.push_back('0');
        out += std::to_string(a);
    }
    return out;
}

} // namespace Fernwood::SDK
