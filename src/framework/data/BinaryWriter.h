#pragma once
// Writing side of the save-file format (BinaryReader is the reading side).
//
// A record describes itself once, for both directions, with a member template
//
//     struct Entity {
//         static constexpr std::uint16_t kSchemaVersion = 2; // optional, 1 when absent
//         int id = 0; std::string icon; float speed = 0; int gridId = 0;
//         template <class Archive> void Serialize(Archive& ar) {
//             ar(id, icon, speed);
//             if (ar.Version() >= 2) ar(gridId); // added in version 2
//         }
//     };
//
// or with a free function `template <class Archive> void Serialize(Archive& ar, Entity& e)` found by
// argument-dependent lookup. When saving, Serialize runs on the saved object through a const_cast: it
// must only hand fields to the archive. `ar.Version()` is the schema version of the record being read
// (the current one when writing), so a later version appends fields and still reads older files, which
// leave the new fields at their defaults. A file written by a newer schema is refused.
//
// File image: "LCSV" | format version u16 | payload length u32 | CRC-32 of the payload u32 | payload.
// Every number is little-endian. In the payload, by type:
//   bool                      one byte, 0 or 1
//   integers, enums           two's complement of their own width (enums: of the underlying type)
//   float, double             IEEE-754 bits (4 / 8 bytes)
//   std::string               u32 byte length + the bytes verbatim (UTF-8)
//   std::optional<string>     the same, with length 0xFFFFFFFF for null (distinct from "")
//   std::optional<T>          one byte 0 (null) or 1 followed by the value
//   engine::DateTime          i64 ticks + u8 kind
//   std::vector<T>            u32 count + the elements
//   std::map / unordered_map  u32 count + key, value pairs
//   record                    u16 schema version + its fields in Serialize order
//   std::shared_ptr<T>        u32 reference: 0 null; n = the n-th object met in this file. An object is
//                             written in full where it is met first (with the next free number), later
//                             references repeat its number, so sharing (and cycles) survive a load.
// Objects behind references are saved as their declared type (no polymorphism).
// The root is stored as a shared reference (so a null root round-trips). Counts, lengths, nesting and the
// number of shared objects are capped; the writer refuses (std::length_error) what the reader would.
#include "engine/platform/DateTime.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace binary_detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> struct IsMap : std::false_type {};
template <class K, class V, class C, class A> struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T, class Ar>
concept MemberSerialize = requires(T& value, Ar& ar) {
    value.Serialize(ar);
};
template <class T, class Ar>
concept FreeSerialize = requires(T& value, Ar& ar) {
    Serialize(ar, value);
};
template <class T, class Ar>
concept Record = MemberSerialize<T, Ar> || FreeSerialize<T, Ar>;

template <class Ar, class T> void CallSerialize(Ar& ar, T& value) {
    if constexpr (MemberSerialize<T, Ar>)
        value.Serialize(ar);
    else
        Serialize(ar, value);
}

template <class T> constexpr std::uint16_t SchemaVersionOf() {
    if constexpr (requires { T::kSchemaVersion; }) {
        static_assert(T::kSchemaVersion >= 1 && T::kSchemaVersion <= 0xFFFF,
                      "kSchemaVersion must lie in 1..65535");
        return static_cast<std::uint16_t>(T::kSchemaVersion);
    } else {
        return 1;
    }
}

// One address per type, used to check that a back reference names an object of the expected type.
template <class T> const void* TypeTag() {
    static const char tag = 0;
    return &tag;
}

template <class T> inline constexpr bool kUnsupported = false;

} // namespace binary_detail

class BinaryWriter {
  public:
    static constexpr char kMagic[4] = {'L', 'C', 'S', 'V'};
    static constexpr std::uint16_t kFormatVersion = 1;
    static constexpr std::size_t kHeaderBytes = 14;
    // Elements of one list or map, and shared objects of one file.
    static constexpr std::uint32_t kMaxCount = 1u << 20;
    static constexpr std::uint32_t kMaxTextBytes = 4u << 20;
    static constexpr std::size_t kMaxPayloadBytes = 64u << 20;
    // Records and containers inside one another.
    static constexpr int kMaxDepth = 200;
    static constexpr std::uint32_t kNullText = 0xFFFFFFFFu;

    static constexpr bool IsLoading() { return false; }

    // The complete file image of a record (never null when read back) or of a shared reference.
    template <class T> static std::string Encode(const T& root) {
        BinaryWriter w;
        w.shared_.emplace(static_cast<const void*>(&root), Shared{binary_detail::TypeTag<T>(), 1});
        w.WriteU32(1);
        w.Value(root);
        return Frame(w.out_);
    }
    template <class T> static std::string Encode(const std::shared_ptr<T>& root) {
        BinaryWriter w;
        w.Value(root);
        return Frame(w.out_);
    }

    // Puts the header in front of a payload.
    static std::string Frame(std::string_view payload);

    // The archive call used by Serialize: writes each value in turn.
    template <class... Ts> BinaryWriter& operator()(const Ts&... values) {
        (Value(values), ...);
        return *this;
    }
    // The current schema version of the record being written; 0 outside any record.
    std::uint16_t Version() const { return versions_.empty() ? 0 : versions_.back(); }

    template <class T> void Value(const T& value);

    void WriteU8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void WriteU16(std::uint16_t v) { WriteLittleEndian(v, 2); }
    void WriteU32(std::uint32_t v) { WriteLittleEndian(v, 4); }
    void WriteU64(std::uint64_t v) { WriteLittleEndian(v, 8); }
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteF32(float v) { WriteU32(std::bit_cast<std::uint32_t>(v)); }
    void WriteF64(double v) { WriteU64(std::bit_cast<std::uint64_t>(v)); }
    void WriteText(std::string_view text);
    void WriteNullText() { WriteU32(kNullText); }
    void WriteCount(std::size_t count);
    void WriteDateTime(const engine::DateTime& value);

    // The payload written so far.
    const std::string& Bytes() const { return out_; }

  private:
    struct Shared {
        const void* type;
        std::uint32_t index;
    };
    class DepthGuard {
      public:
        explicit DepthGuard(BinaryWriter& w);
        ~DepthGuard() { --w_.depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

      private:
        BinaryWriter& w_;
    };

    void WriteLittleEndian(std::uint64_t v, int bytes);
    // Writes the reference of an object; true when the object itself must follow.
    bool WriteReference(const void* address, const void* type);

    std::string out_;
    std::vector<std::uint16_t> versions_;
    std::unordered_map<const void*, Shared> shared_;
    int depth_ = 0;
};

template <class T> void BinaryWriter::Value(const T& value) {
    using namespace binary_detail;
    if constexpr (std::is_same_v<T, bool>) {
        WriteBool(value);
    } else if constexpr (std::is_enum_v<T>) {
        Value(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        WriteLittleEndian(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), sizeof(T));
    } else if constexpr (std::is_same_v<T, float>) {
        WriteF32(value);
    } else if constexpr (std::is_same_v<T, double>) {
        WriteF64(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        WriteText(value);
    } else if constexpr (std::is_same_v<T, engine::DateTime>) {
        WriteDateTime(value);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value)
            WriteText(*value);
        else
            WriteNullText();
    } else if constexpr (IsOptional<T>::value) {
        WriteBool(value.has_value());
        if (value) Value(*value);
    } else if constexpr (IsSharedPtr<T>::value) {
        using Element = std::remove_cv_t<typename T::element_type>;
        if (!value) {
            WriteU32(0);
        } else if (WriteReference(static_cast<const void*>(value.get()), TypeTag<Element>())) {
            Value(static_cast<const Element&>(*value));
        }
    } else if constexpr (IsVector<T>::value) {
        DepthGuard guard(*this);
        WriteCount(value.size());
        for (const auto& element : value) Value(static_cast<const typename T::value_type&>(element));
    } else if constexpr (IsMap<T>::value) {
        DepthGuard guard(*this);
        WriteCount(value.size());
        for (const auto& [key, mapped] : value) {
            Value(key);
            Value(mapped);
        }
    } else if constexpr (Record<T, BinaryWriter>) {
        DepthGuard guard(*this);
        constexpr std::uint16_t version = SchemaVersionOf<T>();
        WriteU16(version);
        versions_.push_back(version);
        CallSerialize(*this, const_cast<T&>(value));
        versions_.pop_back();
    } else {
        static_assert(kUnsupported<T>, "type cannot be saved: give it a Serialize(Archive&) member");
    }
}
