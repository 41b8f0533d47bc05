/*
 * Converts JSON values in two layers. The ReadValue overloads turn one value into a scalar and
 * throw FieldError without a location, as they cannot know where the value sits; Fields finds
 * members and builds their locations, and ReadInto in the header joins the two by rethrowing
 * through detail::Fail. A scalar is assigned only after its conversion succeeded, so a refused
 * value leaves that field as it was. Fields of the same record read earlier keep their new values,
 * though.
 */
#include "engine/io/JsonFields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine::json {

namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// must match exactly.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// At most about 40 bytes of a text for a message, cut at a UTF-8 character boundary.
std::string Shortened(const std::string& s) {
    constexpr std::size_t kMax = 40;
    if (s.size() <= kMax) return s;
    // s[cut] is the first byte dropped. While it is a continuation byte the cut moves back to the
    // start of that character: with a three-byte character at 39 to 41, s[40] is a continuation
    // byte and the cut becomes 39.
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut) + "...";
}

[[noreturn]] void Mismatch(const char* expected, const nlohmann::json& v) {
    throw FieldError(std::string("expected ") + expected + ", got " + DescribeKind(v));
}

// A whole decimal integer text (blanks around it and one leading sign allowed).
template <class Int> Int ParseIntText(const nlohmann::json& v, const char* expected) {
    std::string_view s = TrimBlanks(v.get_ref<const std::string&>());
    // std::from_chars accepts a minus sign but no plus, so the plus is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    Int value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Parsing stops at the first foreign character, so the end must be checked too: "12px" and
    // "5.0" are refused here. A number outside the range of Int is reported through ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) Mismatch(expected, v);
    return value;
}

// A whole decimal number text with "." as the decimal point, finite.
template <class Float> Float ParseFloatText(const nlohmann::json& v, const char* expected) {
    std::string_view s = TrimBlanks(v.get_ref<const std::string&>());
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    Float value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // from_chars also parses "inf" and "nan", hence the test for a finite value. Exponents such as
    // "1e3" are accepted.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        Mismatch(expected, v);
    return value;
}

template <class Int> Int ReadInteger(const nlohmann::json& v, const char* expected) {
    using Limits = std::numeric_limits<Int>;
    // Must come before the signed case: is_number_integer is also true for unsigned values, and
    // one above the int64 maximum would turn negative there.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) Mismatch(expected, v);
        return static_cast<Int>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i < static_cast<std::int64_t>(Limits::min()) || i > static_cast<std::int64_t>(Limits::max()))
            Mismatch(expected, v);
        return static_cast<Int>(i);
    }
    if (v.is_number_float()) {
        // The upper bound is written as -min because that is a power of two and exact as a double.
        // The int64 maximum would round up to 2^63 and let 2^63 itself through, which the cast
        // cannot represent.
        double d = v.get<double>();
        // A float with an integral value (5.0) is taken; 5.5 is not silently cut.
        if (!std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(Limits::min()) ||
            d >= -static_cast<double>(Limits::min()))
            Mismatch(expected, v);
        return static_cast<Int>(d);
    }
    if (v.is_string()) return ParseIntText<Int>(v, expected);
    Mismatch(expected, v);
}

template <class Float> Float ReadFloating(const nlohmann::json& v, const char* expected) {
    if (v.is_number()) {
        double d = v.get<double>();
        // Tested after narrowing, so 1e300 is refused for a float field but accepted for a double.
        auto f = static_cast<Float>(d);
        if (!std::isfinite(f)) Mismatch(expected, v);
        return f;
    }
    if (v.is_string()) return ParseFloatText<Float>(v, expected);
    Mismatch(expected, v);
}

} // namespace

// The result points into `object` and is valid only while that member stays in place. The folded
// search walks the members one by one, and only after the exact lookup has failed.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name, Names match) {
    if (!object.is_object()) return nullptr;
    auto exact = object.find(name);
    if (exact != object.end()) return &*exact;
    if (match == Names::IgnoreCase)
        for (auto it = object.begin(); it != object.end(); ++it)
            if (EqualsIgnoreCase(it.key(), name)) return &it.value();
    return nullptr;
}

std::string DescribeKind(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::array:
        return "a list";
    case nlohmann::json::value_t::string:
        return "text \"" + Shortened(v.get_ref<const std::string&>()) + "\"";
    case nlohmann::json::value_t::boolean:
        return v.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "the number " + v.dump();
    default:
        return "an unsupported value";
    }
}

// Numbers are refused, 0 and 1 included; text counts only if it spells true or false in any case,
// blanks around it ignored.
void ReadValue(const nlohmann::json& v, bool& out) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return;
    }
    if (v.is_string()) {
        std::string_view s = TrimBlanks(v.get_ref<const std::string&>());
        if (EqualsIgnoreCase(s, "true")) {
            out = true;
            return;
        }
        if (EqualsIgnoreCase(s, "false")) {
            out = false;
            return;
        }
    }
    Mismatch("true or false", v);
}

void ReadValue(const nlohmann::json& v, int& out) { out = ReadInteger<int>(v, "an integer"); }

void ReadValue(const nlohmann::json& v, std::int64_t& out) {
    out = ReadInteger<std::int64_t>(v, "an integer");
}

void ReadValue(const nlohmann::json& v, float& out) { out = ReadFloating<float>(v, "a number"); }

void ReadValue(const nlohmann::json& v, double& out) { out = ReadFloating<double>(v, "a number"); }

void ReadValue(const nlohmann::json& v, std::string& out) {
    if (v.is_string()) {
        out = v.get_ref<const std::string&>();
    } else if (v.is_number_integer() || v.is_number_unsigned() || v.is_number_float()) {
        // The number's decimal text: integers digit for digit, floats in their shortest round-trip form.
        out = v.dump();
    } else {
        Mismatch("text", v);
    }
}

// Takes any shape, so this overload never reports a mismatch; the whole subtree is copied.
void ReadValue(const nlohmann::json& v, nlohmann::json& out) { out = v; }

Fields::Fields(const nlohmann::json& object, Names match, std::string location)
    : object_(object), match_(match), location_(std::move(location)) {
    // Checks with the member location_, since the parameter has already been moved from.
    detail::ExpectObject(object_, location_);
}

// Adds only the dotted part; list indexes such as "[3]" are already in location_, put there by
// ReadInto.
std::string Fields::Where(std::string_view name) const {
    if (location_.empty()) return std::string(name);
    std::string w = location_;
    w += '.';
    w += name;
    return w;
}

// Null is judged after the lookup, so an exact null member still hides a folded one: reading "id"
// from {"id": null, "ID": 5} finds nothing and the field keeps its default.
const nlohmann::json* Fields::Find(std::string_view name) const {
    const nlohmann::json* v = FindMember(object_, name, match_);
    return (v && !v->is_null()) ? v : nullptr;
}

namespace detail {

// ReadInto calls this around scalar conversions only, so an error passing up through nested
// records and lists gets its location once.
void Fail(const std::string& where, const std::string& message) {
    throw FieldError((where.empty() ? std::string("(top level)") : where) + ": " + message);
}

void ExpectArray(const nlohmann::json& v, const std::string& where) {
    if (!v.is_array()) Fail(where, "expected a list, got " + DescribeKind(v));
}

void ExpectObject(const nlohmann::json& v, const std::string& where) {
    if (!v.is_object()) Fail(where, "expected an object, got " + DescribeKind(v));
}

} // namespace detail

} // namespace engine::json
