/*
 * Validates a save image's header and decodes its payload through a single cursor, pos_. Unframe
 * comes first and returns a view into the caller's bytes, so those must outlive the reader.
 * Fixed-width reads check the remaining bytes before moving the cursor, and texts, counts, dates
 * and references are built on them. Errors found while decoding go through Fail, which reports
 * pos_; several methods therefore move it back to the offending value before failing.
 */
#include "framework/data/BinaryReader.h"

#include <zlib.h>

#include <cstring>

namespace {

// Does no bounds check: the caller must have made sure that four bytes exist from `at`. Bytes 01
// 02 00 00 give 513.
std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

std::string_view BinaryReader::Unframe(std::string_view file) {
    constexpr std::size_t kHeader = BinaryWriter::kHeaderBytes;
    if (file.size() < kHeader)
        throw FormatError("file of " + std::to_string(file.size()) + " bytes is shorter than the header");
    if (std::memcmp(file.data(), BinaryWriter::kMagic, sizeof BinaryWriter::kMagic) != 0)
        throw FormatError("not a save file (wrong magic)");
    auto version = static_cast<std::uint16_t>(static_cast<unsigned char>(file[4]) |
                                              (static_cast<unsigned char>(file[5]) << 8));
    if (version != BinaryWriter::kFormatVersion)
        throw FormatError("format version " + std::to_string(version) +
                          " is not supported (this program reads " +
                          std::to_string(BinaryWriter::kFormatVersion) + ")");
    // The length follows the 4-byte magic and 2-byte version; the checksum follows the length, at
    // 10.
    std::uint32_t length = LittleEndian32(file, 6);
    std::uint32_t expectedCrc = LittleEndian32(file, 10);
    std::size_t present = file.size() - kHeader;
    if (length > BinaryWriter::kMaxPayloadBytes)
        throw FormatError("payload length " + std::to_string(length) + " over the cap");
    // The payload must fill the rest of the file exactly: with a length of 10, 8 bytes present are
    // truncated and 12 leave 2 extra.
    if (present < length)
        throw FormatError("truncated: " + std::to_string(present) + " of " + std::to_string(length) +
                          " payload bytes");
    if (present > length) throw FormatError(std::to_string(present - length) + " bytes after the payload");
    std::string_view payload = file.substr(kHeader);
    // With a null buffer, zlib's crc32 returns the starting value for a running checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
    if (static_cast<std::uint32_t>(crc) != expectedCrc) throw FormatError("checksum mismatch");
    return payload;
}

void BinaryReader::Fail(const std::string& what) const {
    throw FormatError(what + " (at payload byte " + std::to_string(pos_) + ")");
}

void BinaryReader::Need(std::size_t bytes) const {
    if (Remaining() < bytes)
        Fail("truncated: " + std::to_string(bytes) + " bytes needed, " + std::to_string(Remaining()) +
             " left");
}

std::uint8_t BinaryReader::ReadU8() {
    Need(1);
    return static_cast<std::uint8_t>(in_[pos_++]);
}

// Builds the value from the highest byte down. Need runs first, so a short input leaves pos_ where
// the value starts.
std::uint64_t BinaryReader::ReadLittleEndian(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in_[pos_ + static_cast<std::size_t>(i)]);
    pos_ += static_cast<std::size_t>(bytes);
    return v;
}

bool BinaryReader::ReadBool() {
    std::uint8_t b = ReadU8();
    if (b > 1) {
        // ReadU8 has already stepped past the byte; step back so the error names its offset.
        --pos_;
        Fail("boolean byte " + std::to_string(b));
    }
    return b == 1;
}

std::optional<std::string> BinaryReader::ReadText() {
    std::uint32_t length = ReadU32();
    // Must come before the cap check, because the null marker is itself larger than the cap.
    if (length == BinaryWriter::kNullText) return std::nullopt;
    if (length > BinaryWriter::kMaxTextBytes)
        Fail("text length " + std::to_string(length) + " over the cap " +
             std::to_string(BinaryWriter::kMaxTextBytes));
    Need(length);
    std::string text(in_.substr(pos_, length));
    pos_ += length;
    return text;
}

std::uint32_t BinaryReader::ReadCount(std::size_t minElementBytes) {
    std::uint32_t count = ReadU32();
    if (count > BinaryWriter::kMaxCount)
        Fail("count " + std::to_string(count) + " over the cap " + std::to_string(BinaryWriter::kMaxCount));
    // Multiplied in 64 bits so the product cannot wrap. Three elements of at least 9 bytes need
    // 27, so 26 remaining bytes are refused before the caller reserves space.
    std::uint64_t needed = static_cast<std::uint64_t>(count) * minElementBytes;
    if (needed > Remaining())
        Fail("count " + std::to_string(count) + " needs at least " + std::to_string(needed) + " bytes, " +
             std::to_string(Remaining()) + " left");
    return count;
}

engine::DateTime BinaryReader::ReadDateTime() {
    std::size_t at = pos_;
    auto ticks = static_cast<std::int64_t>(ReadU64());
    std::uint8_t kind = ReadU8();
    if (ticks < engine::DateTime::MinTicks || ticks > engine::DateTime::MaxTicks) {
        pos_ = at;
        Fail("date ticks " + std::to_string(ticks) + " out of range");
    }
    if (kind > static_cast<std::uint8_t>(engine::DateTimeKind::Local)) {
        // The kind byte sits after the 8 bytes of ticks.
        pos_ = at + 8;
        Fail("date kind " + std::to_string(kind));
    }
    return engine::DateTime(ticks, static_cast<engine::DateTimeKind>(kind));
}

void BinaryReader::ExpectEnd() const {
    if (Remaining() != 0) Fail(std::to_string(Remaining()) + " bytes left over after the last value");
}

// Numbers start at 1 in order of first appearance. With two objects registered, 1 and 2 return
// those objects, 3 announces a new one and 4 fails. After *isNew is set, the caller must call
// AddShared before reading another reference, or the numbering falls out of step.
std::shared_ptr<void> BinaryReader::ReadReference(const void* type, bool* isNew) {
    *isNew = false;
    std::size_t at = pos_;
    std::uint32_t index = ReadU32();
    if (index == 0) return nullptr;
    if (index <= shared_.size()) {
        const Shared& entry = shared_[index - 1];
        // The caller casts the untyped pointer back to its element type, so the tags must match.
        if (entry.type != type) {
            pos_ = at;
            Fail("reference " + std::to_string(index) + " names an object of another type");
        }
        return entry.object;
    }
    if (index != shared_.size() + 1) {
        pos_ = at;
        Fail("reference " + std::to_string(index) + " to an object not yet met");
    }
    if (shared_.size() >= BinaryWriter::kMaxCount) {
        pos_ = at;
        Fail("more than " + std::to_string(BinaryWriter::kMaxCount) + " shared objects");
    }
    *isNew = true;
    return nullptr;
}

void BinaryReader::AddShared(const void* type, std::shared_ptr<void> object) {
    shared_.push_back(Shared{type, std::move(object)});
}

// Expects the two version bytes to have just been read, since a refusal rewinds over them. The
// pushed version is what Version() reports until Value pops it after the record's fields.
void BinaryReader::BeginRecord(std::uint16_t stored, std::uint16_t current) {
    if (stored == 0 || stored > current) {
        pos_ -= 2;
        Fail("record schema version " + std::to_string(stored) + " (this program reads 1 to " +
             std::to_string(current) + ")");
    }
    versions_.push_back(stored);
}

BinaryReader::DepthGuard::DepthGuard(BinaryReader& r) : r_(r) {
    // Throws before the increment: a guard whose constructor throws never runs its destructor, so
    // depth_ stays balanced. Depth 199 admits one more level, 200 does not.
    if (r_.depth_ >= BinaryWriter::kMaxDepth)
        r_.Fail("records nested deeper than " + std::to_string(BinaryWriter::kMaxDepth));
    ++r_.depth_;
}
