#pragma once
// Filling plain records from JSON objects, field by field, with the lenient rules the game's data and the
// server replies need:
// - a member is found by its exact name, or (Names::IgnoreCase) without regard to ASCII case, an exact
//   match winning over a folded one;
// - a missing member or a JSON null leaves the field as it is (its default);
// - members that no field asks for are ignored;
// - a JSON number read into a text field is stored as its decimal text (3866 -> "3866", 1.5 -> "1.5"),
//   and a decimal text read into a number field is parsed;
// - any other shape is a FieldError whose message starts with the JSON location ("landmark[3].distance:
//   expected text, got a list").
//
// A record type T takes part by an overload `void ReadFields(engine::json::Fields&, T&)` found by
// argument-dependent lookup, which calls Fields::Read once per field:
//
//     void ReadFields(engine::json::Fields& f, Landmark& l) {
//         f.Read("id", l.id).Read("icon", l.icon).Read("distance", l.distance);
//     }
//
// Fields may be scalars (bool, int, std::int64_t, float, double, std::string), untyped nlohmann::json,
// records, std::shared_ptr of a record, or std::vector of any of these (a JSON list; a null element is an
// error, since the consumers of these lists never expect holes).
#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine::json {

enum class Names { Exact, IgnoreCase };

// A value of the wrong shape; what() names its location.
class FieldError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The member `name` of an object, or null when it has none (or `object` is not an object). With
// IgnoreCase an exact match is preferred, else the first member (in the object's sorted key order) equal
// under ASCII case folding.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name, Names match);

// "a list", "text", "a number", ... for messages.
std::string DescribeKind(const nlohmann::json& v);

// Scalar conversions of one non-null value. They throw FieldError with a message without location.
void ReadValue(const nlohmann::json& v, bool& out);
void ReadValue(const nlohmann::json& v, int& out);
void ReadValue(const nlohmann::json& v, std::int64_t& out);
void ReadValue(const nlohmann::json& v, float& out);
void ReadValue(const nlohmann::json& v, double& out);
void ReadValue(const nlohmann::json& v, std::string& out);
void ReadValue(const nlohmann::json& v, nlohmann::json& out);

class Fields;

template <class T>
concept ScalarField = requires(const nlohmann::json& v, T& out) {
    ReadValue(v, out);
};

template <class T>
concept RecordField = !ScalarField<T> && requires(Fields & f, T& out) {
    ReadFields(f, out);
};

// Reads `v` (not null) into `out`; `where` is the location used in error messages.
template <class T> void ReadInto(const nlohmann::json& v, T& out, Names match, const std::string& where);

// The members of one JSON object, read into fields. `object` must outlive the reader; a value that is not
// an object is a FieldError.
class Fields {
  public:
    Fields(const nlohmann::json& object, Names match, std::string location = {});

    Names Match() const { return match_; }
    const std::string& Location() const { return location_; }
    // The location of a member: "landmark[3]" + "." + name, or the bare name at the top.
    std::string Where(std::string_view name) const;

    // The member's value; null when it is missing or JSON null.
    const nlohmann::json* Find(std::string_view name) const;

    // Reads the member into `out`; a missing or null member leaves `out` unchanged.
    template <class T> Fields& Read(std::string_view name, T& out) {
        if (const nlohmann::json* v = Find(name)) ReadInto(*v, out, match_, Where(name));
        return *this;
    }

  private:
    const nlohmann::json& object_;
    Names match_;
    std::string location_;
};

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class E> struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};

[[noreturn]] void Fail(const std::string& where, const std::string& message);
void ExpectArray(const nlohmann::json& v, const std::string& where);
void ExpectObject(const nlohmann::json& v, const std::string& where);
} // namespace detail

template <class T> void ReadInto(const nlohmann::json& v, T& out, Names match, const std::string& where) {
    if constexpr (ScalarField<T>) {
        try {
            ReadValue(v, out);
        } catch (const FieldError& e) {
            detail::Fail(where, e.what());
        }
    } else if constexpr (detail::IsVector<T>::value) {
        detail::ExpectArray(v, where);
        T list;
        list.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            if (v[i].is_null()) detail::Fail(at, "expected a value, got null");
            typename T::value_type element{};
            ReadInto(v[i], element, match, at);
            list.push_back(std::move(element));
        }
        out = std::move(list);
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        auto record = std::make_shared<typename T::element_type>();
        ReadInto(v, *record, match, where);
        out = std::move(record);
    } else {
        static_assert(RecordField<T>, "no ReadValue or ReadFields overload for this field type");
        Fields fields(v, match, where);
        ReadFields(fields, out);
    }
}

// Reads a whole JSON value into `out` (a record, list or scalar); a null value leaves `out` unchanged.
template <class T>
void ReadJson(const nlohmann::json& v, T& out, Names match, const std::string& where = {}) {
    if (!v.is_null()) ReadInto(v, out, match, where);
}

} // namespace engine::json
