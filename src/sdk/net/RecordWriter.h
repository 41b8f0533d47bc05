#pragma once
// How request records are written: as a JSON body (every member in declared order, null members as JSON
// null) or as a GET query (the record's properties only). A record describes itself once:
//
//     struct GameServerRequest : BaseRequest {
//         std::optional<std::string> gameCode; int cachedVideo = 0; std::shared_ptr<GameServerBiz> bizAction;
//         void Write(JsonOut& out) const {
//             out.Add("gameCode", gameCode).Add("cachedVideo", cachedVideo).Add("bizAction", bizAction);
//             BaseRequest::Write(out); // inherited members after the record's own
//         }
//     };
//
// and, for records sent by GET, `void WriteQuery(QueryOut& out) const` naming its properties in the same
// way (own properties first, then the base's, so "random" comes last).
//
// JsonOut takes texts (std::string, std::optional<std::string> with null), bool, integers, float and
// double (a float as its shortest text), std::vector of any of these or of records, std::shared_ptr /
// std::optional of records (null written as JSON null), nlohmann::json values (free JSON) and records with a
// Write(JsonOut&) member. It writes the compact text of nlohmann-json's dump straight into one string,
// without building a JSON value first; a record names each member once. QueryOut writes name "=" value
// "&" for each property, the value percent-encoded (RFC 3986 unreserved characters kept): numbers in
// decimal, booleans "True" / "False", a null value as nothing.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace QM {

class JsonOut;

namespace record_detail {
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

// A JSON string as nlohmann-json's dump writes it: quote, backslash and the short escapes, other control
// characters as lower-case \u00xx. Text with bytes above 0x7F is handed to nlohmann-json itself, which
// checks the UTF-8 (and throws on ill-formed text) exactly as a dump does.
inline void AppendString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr char kShortFrom[] = "\"\\\b\t\n\f\r";
    static constexpr char kShortTo[] = "\"\\btnfr";
    const std::size_t mark = out.size();
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') continue;
        if (c >= 0x80) {
            out.resize(mark);
            out += nlohmann::ordered_json(std::string(s)).dump();
            return;
        }
        out.append(s.data() + run, i - run);
        run = i + 1;
        out.push_back('\\');
        if (const char* e =
                std::char_traits<char>::find(kShortFrom, sizeof kShortFrom - 1, static_cast<char>(c))) {
            out.push_back(kShortTo[e - kShortFrom]);
        } else {
            out.append("u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

template <class T> void AppendInteger(std::string& out, T value) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

// Doubles keep nlohmann-json's own number text (shortest round trip, "1.0", exponents, null for NaN).
inline void AppendDouble(std::string& out, double value) { out += nlohmann::ordered_json(value).dump(); }

} // namespace record_detail

template <class T>
concept WritableRecord = requires(const T& r, JsonOut& out) {
    r.Write(out);
};

class JsonOut {
  public:
    template <class T> JsonOut& Add(std::string_view name, const T& value) {
        if (!first_) text_.push_back(',');
        first_ = false;
        record_detail::AppendString(text_, name);
        text_.push_back(':');
        Append(text_, value);
        return *this;
    }

    // The whole record as JSON text (the compact form).
    template <WritableRecord T> static std::string Text(const T& record) {
        std::string text;
        text.reserve(1024);
        Append(text, record);
        return text;
    }

  private:
    explicit JsonOut(std::string& text) : text_(text) {}

    // The JSON form of one value, by the rules above.
    template <class T> static void Append(std::string& out, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            record_detail::AppendString(out, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            out += value ? "true" : "false";
        } else if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_signed_v<T>)
                record_detail::AppendInteger(out, static_cast<long long>(value));
            else
                record_detail::AppendInteger(out, static_cast<unsigned long long>(value));
        } else if constexpr (std::is_same_v<T, float>) {
            // The shortest text that reads back as this float ("1.21", not 1.2100000381469727), read as a
            // double; both conversions ignore the process locale.
            char buf[32];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
            double wide = static_cast<double>(value);
            if (ec == std::errc()) std::from_chars(buf, end, wide);
            record_detail::AppendDouble(out, wide);
        } else if constexpr (std::is_floating_point_v<T>) {
            record_detail::AppendDouble(out, static_cast<double>(value));
        } else if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>) {
            out += value.dump();
        } else if constexpr (record_detail::IsShared<T>::value || record_detail::IsOptional<T>::value) {
            if (!value)
                out += "null";
            else
                Append(out, *value);
        } else if constexpr (record_detail::IsVector<T>::value) {
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) out.push_back(',');
                first = false;
                Append(out, element);
            }
            out.push_back(']');
        } else if constexpr (WritableRecord<T>) {
            out.push_back('{');
            JsonOut members(out);
            value.Write(members);
            out.push_back('}');
        } else {
            static_assert(sizeof(T) == 0, "JsonOut: no JSON form for this member type");
        }
    }

    std::string& text_;
    bool first_ = true;
};

class QueryOut {
  public:
    QueryOut& Add(std::string_view name, const std::optional<std::string>& value) {
        return Put(name, value ? Encode(*value) : std::string());
    }
    QueryOut& Add(std::string_view name, const std::string& value) { return Put(name, Encode(value)); }
    QueryOut& Add(std::string_view name, const char* value) {
        return Put(name, value ? Encode(value) : std::string());
    }
    QueryOut& Add(std::string_view name, bool value) { return Put(name, value ? "True" : "False"); }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) QueryOut& Add(std::string_view name,
                                                                              T value) {
        return Put(name, std::to_string(value));
    }

    // The query so far: "name=value&name=value&" (the trailing "&" stays).
    const std::string& Text() const { return text_; }

    // Percent-encoding of RFC 3986: unreserved characters (letters, digits, "-", ".", "_", "~") kept,
    // every other byte as "%XX" (upper-case hex).
    static std::string Encode(std::string_view value) {
        std::string out;
        out.reserve(value.size());
        for (unsigned char c : value) {
            const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
            if (unreserved) {
                out.push_back(static_cast<char>(c));
            } else {
                static constexpr char kHex[] = "0123456789ABCDEF";
                out.push_back('%');
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0x0F]);
            }
        }
        return out;
    }

  private:
    QueryOut& Put(std::string_view name, const std::string& encoded) {
        text_ += Encode(name);
        text_ += '=';
        text_ += encoded;
        text_ += '&';
        return *this;
    }

    std::string text_;
};

} // namespace QM
