/*
 * Produces the save image: values are appended to out_ in little-endian order, then Frame prefixes
 * the finished payload with its header. Shared objects are numbered on first sight, so later
 * references write only the number. Size limits are checked before the affected value is written,
 * and violations throw.
 */
#include "framework/data/BinaryWriter.h"

#include <zlib.h>

std::string BinaryWriter::Frame(std::string_view payload) {
    if (payload.size() > kMaxPayloadBytes)
        throw std::length_error("save payload of " + std::to_string(payload.size()) + " bytes over the cap " +
                                std::to_string(kMaxPayloadBytes));
    // A second writer serves only to encode the header, 4 + 2 + 4 + 4 = 14 bytes.
    BinaryWriter header;
    header.out_.assign(kMagic, sizeof kMagic);
    header.WriteU16(kFormatVersion);
    header.WriteU32(static_cast<std::uint32_t>(payload.size()));
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
    header.WriteU32(static_cast<std::uint32_t>(crc));
    std::string file = std::move(header.out_);
    file.append(payload);
    return file;
}

void BinaryWriter::WriteText(std::string_view text) {
    if (text.size() > kMaxTextBytes)
        throw std::length_error("text of " + std::to_string(text.size()) + " bytes over the cap " +
                                std::to_string(kMaxTextBytes));
    WriteU32(static_cast<std::uint32_t>(text.size()));
    out_.append(text);
}

void BinaryWriter::WriteCount(std::size_t count) {
    if (count > kMaxCount)
        throw std::length_error("count " + std::to_string(count) + " over the cap " +
                                std::to_string(kMaxCount));
    WriteU32(static_cast<std::uint32_t>(count));
}

void BinaryWriter::WriteDateTime(const engine::DateTime& value) {
    WriteU64(static_cast<std::uint64_t>(value.Ticks()));
    WriteU8(static_cast<std::uint8_t>(value.Kind()));
}

void BinaryWriter::WriteLittleEndian(std::uint64_t v, int bytes) {
    // Lowest byte first: 513 in two bytes becomes 01 02.
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool BinaryWriter::WriteReference(const void* address, const void* type) {
    // Identity is the address, so objects must stay alive and in place while encoding.
    auto it = shared_.find(address);
    if (it != shared_.end()) {
        if (it->second.type != type)
            throw std::logic_error("one object is referenced as two different types");
        WriteU32(it->second.index);
        return false;
    }
    if (shared_.size() >= kMaxCount)
        throw std::length_error("more than " + std::to_string(kMaxCount) + " shared objects");
    auto index = static_cast<std::uint32_t>(shared_.size() + 1);
    // Registered before the caller writes the object's fields, so a cycle back to it finds its
    // number instead of recursing. The first object gets 1, leaving 0 for null.
    shared_.emplace(address, Shared{type, index});
    WriteU32(index);
    return true;
}

BinaryWriter::DepthGuard::DepthGuard(BinaryWriter& w) : w_(w) {
    // Checked before incrementing, as the destructor does not run when the constructor throws.
    if (w_.depth_ >= kMaxDepth)
        throw std::length_error("records nested deeper than " + std::to_string(kMaxDepth));
    ++w_.depth_;
}
