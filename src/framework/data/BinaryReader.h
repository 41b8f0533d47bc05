#pragma once
// Reading side of the save-file format; the format and the Serialize convention are described in
// BinaryWriter.h.
//
// Nothing read is trusted: every length and count is checked against its cap and against the bytes
// that are left (a count of n elements needs at least n times the smallest encoding of one element)
// before anything is allocated for it; booleans, date kinds and ticks, references and schema versions
// are range-checked; a map key met twice, a back reference to an object of another type and bytes left
// over after the root are refused. Every refusal throws FormatError naming the payload offset.
#include "framework/data/BinaryWriter.h"

#include <algorithm>
#include <stdexcept>

namespace binary_detail {

// The fewest payload bytes one value of T can take: bounds the element count a payload can hold.
template <class T> constexpr std::size_t MinBytes() {
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (std::is_enum_v<T> || std::is_arithmetic_v<T>)
        return sizeof(T);
    else if constexpr (std::is_same_v<T, engine::DateTime>)
        return 9;
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return 4;
    else if constexpr (IsOptional<T>::value)
        return 1;
    else if constexpr (Record<T, BinaryWriter>)
        return 2;
    else
        return 4; // texts, lists, maps and references start with a u32
}

} // namespace binary_detail

class BinaryReader {
  public:
    class FormatError : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    // Reads a bare payload (no header).
    explicit BinaryReader(std::string_view payload) : in_(payload) {}

    static constexpr bool IsLoading() { return true; }

    // Decodes a complete file image; null when a null root was saved. Throws FormatError.
    template <class T> static std::shared_ptr<T> Decode(std::string_view file) {
        BinaryReader r(Unframe(file));
        std::shared_ptr<T> root;
        r.Value(root);
        r.ExpectEnd();
        return root;
    }
    // Checks the header of a file image and returns its payload. Throws FormatError.
    static std::string_view Unframe(std::string_view file);

    // The archive call used by Serialize: reads each value in turn.
    template <class... Ts> BinaryReader& operator()(Ts&... values) {
        (Value(values), ...);
        return *this;
    }
    // The stored schema version of the record being read; 0 outside any record.
    std::uint16_t Version() const { return versions_.empty() ? 0 : versions_.back(); }

    template <class T> void Value(T& value);

    std::uint8_t ReadU8();
    std::uint16_t ReadU16() { return static_cast<std::uint16_t>(ReadLittleEndian(2)); }
    std::uint32_t ReadU32() { return static_cast<std::uint32_t>(ReadLittleEndian(4)); }
    std::uint64_t ReadU64() { return ReadLittleEndian(8); }
    bool ReadBool();
    float ReadF32() { return std::bit_cast<float>(ReadU32()); }
    double ReadF64() { return std::bit_cast<double>(ReadU64()); }
    // nullopt for the null marker.
    std::optional<std::string> ReadText();
    // A list or map count whose elements take at least `minElementBytes` each.
    std::uint32_t ReadCount(std::size_t minElementBytes);
    engine::DateTime ReadDateTime();

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return in_.size() - pos_; }
    // Refuses bytes left over after the last value.
    void ExpectEnd() const;

    [[noreturn]] void Fail(const std::string& what) const;

  private:
    // Containers reserve at most this many elements up front and grow past it as elements arrive.
    static constexpr std::size_t kReserveLimit = 1024;

    struct Shared {
        const void* type;
        std::shared_ptr<void> object;
    };
    class DepthGuard {
      public:
        explicit DepthGuard(BinaryReader& r);
        ~DepthGuard() { --r_.depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

      private:
        BinaryReader& r_;
    };

    std::uint64_t ReadLittleEndian(int bytes);
    void Need(std::size_t bytes) const;
    // Reads a reference: the object already met, or null with *isNew set when the next object follows.
    std::shared_ptr<void> ReadReference(const void* type, bool* isNew);
    void AddShared(const void* type, std::shared_ptr<void> object);
    // Checks a stored schema version against the program's and makes it the current one.
    void BeginRecord(std::uint16_t stored, std::uint16_t current);

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<std::uint16_t> versions_;
    std::vector<Shared> shared_;
    int depth_ = 0;
};

template <class T> void BinaryReader::Value(T& value) {
    using namespace binary_detail;
    if constexpr (std::is_same_v<T, bool>) {
        value = ReadBool();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        Value(raw);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(ReadLittleEndian(sizeof(T))));
    } else if constexpr (std::is_same_v<T, float>) {
        value = ReadF32();
    } else if constexpr (std::is_same_v<T, double>) {
        value = ReadF64();
    } else if constexpr (std::is_same_v<T, std::string>) {
        auto text = ReadText();
        if (!text) Fail("null text where a text is required");
        value = std::move(*text);
    } else if constexpr (std::is_same_v<T, engine::DateTime>) {
        value = ReadDateTime();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        value = ReadText();
    } else if constexpr (IsOptional<T>::value) {
        if (ReadBool()) {
            typename T::value_type inner{};
            Value(inner);
            value = std::move(inner);
        } else {
            value.reset();
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        using Element = std::remove_cv_t<typename T::element_type>;
        static_assert(std::is_default_constructible_v<Element>,
                      "a loaded object must be default-constructible");
        bool isNew = false;
        std::shared_ptr<void> existing = ReadReference(TypeTag<Element>(), &isNew);
        if (isNew) {
            auto object = std::make_shared<Element>();
            // Registered before its fields are read, so references back to it from inside resolve.
            AddShared(TypeTag<Element>(), object);
            Value(*object);
            value = std::move(object);
        } else {
            value = std::static_pointer_cast<Element>(existing);
        }
    } else if constexpr (IsVector<T>::value) {
        DepthGuard guard(*this);
        using Element = typename T::value_type;
        std::uint32_t count = ReadCount(MinBytes<Element>());
        value.clear();
        value.reserve(std::min<std::size_t>(count, kReserveLimit));
        for (std::uint32_t i = 0; i < count; ++i) {
            Element element{};
            Value(element);
            value.push_back(std::move(element));
        }
    } else if constexpr (IsMap<T>::value) {
        DepthGuard guard(*this);
        using Key = typename T::key_type;
        using Mapped = typename T::mapped_type;
        std::uint32_t count = ReadCount(MinBytes<Key>() + MinBytes<Mapped>());
        value.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t at = pos_;
            Key key{};
            Mapped mapped{};
            Value(key);
            Value(mapped);
            if (!value.emplace(std::move(key), std::move(mapped)).second) {
                pos_ = at;
                Fail("key met twice in a map");
            }
        }
    } else if constexpr (Record<T, BinaryReader>) {
        DepthGuard guard(*this);
        constexpr std::uint16_t current = SchemaVersionOf<T>();
        BeginRecord(ReadU16(), current);
        CallSerialize(*this, value);
        versions_.pop_back();
    } else {
        static_assert(kUnsupported<T>, "type cannot be loaded: give it a Serialize(Archive&) member");
    }
}
