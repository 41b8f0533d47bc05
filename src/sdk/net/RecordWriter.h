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
// Write(JsonOut&) member. QueryOut writes name "=" value "&" for each property, the value percent-encoded
// (RFC 3986 unreserved characters kept): numbers in decimal, booleans "True" / "False", a null value as
// nothing.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
} // namespace record_detail

template <class T>
concept WritableRecord = requires(const T& r, JsonOut& out) {
    r.Write(out);
};

class JsonOut {
  public:
    explicit JsonOut(nlohmann::ordered_json& target) : json_(target) {
        if (!json_.is_object()) json_ = nlohmann::ordered_json::object();
    }

    template <class T> JsonOut& Add(std::string_view name, const T& value) {
        json_[std::string(name)] = ToJson(value);
        return *this;
    }

    // The JSON form of one value, by the rules above.
    template <class T> static nlohmann::ordered_json ToJson(const T& value) {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_integral_v<T>) {
            return value;
        } else if constexpr (std::is_same_v<T, float>) {
            // The shortest text that reads back as this float ("1.21", not 1.2100000381469727).
            char buf[32];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
            if (ec != std::errc()) return static_cast<double>(value);
            return std::strtod(std::string(buf, end).c_str(), nullptr);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(value);
        } else if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>) {
            return nlohmann::ordered_json::parse(value.dump());
        } else if constexpr (record_detail::IsShared<T>::value || record_detail::IsOptional<T>::value) {
            if (!value) return nullptr;
            return ToJson(*value);
        } else if constexpr (record_detail::IsVector<T>::value) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& element : value) list.push_back(ToJson(element));
            return list;
        } else if constexpr (WritableRecord<T>) {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            JsonOut out(object);
            value.Write(out);
            return object;
        } else {
            static_assert(sizeof(T) == 0, "JsonOut: no JSON form for this member type");
        }
    }

    // The whole record as JSON text (the writer's compact default form).
    template <WritableRecord T> static std::string Text(const T& record) { return ToJson(record).dump(); }

  private:
    nlohmann::ordered_json& json_;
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
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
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
