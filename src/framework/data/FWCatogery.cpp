/*
 * Packs text into a Base64 string and back, and shortens long decimal numbers to whole K, M or B
 * units. Packing is a chain of three stages, UTF-8 to UTF-16LE, then gzip, then Base64, and
 * unpacking runs the inverse stages in the opposite order, so a change to one stage needs the
 * matching change in its counterpart. Bad characters are replaced by U+FFFD, while bad Base64 or
 * gzip data throws. The number functions work purely on text: a point is inserted among the
 * digits, the decimals are cut off and the leftover point is trimmed. No state is kept between
 * calls.
 */
#include "framework/data/FWCatogery.h"

#include "engine/core/Utf8.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace Fernwood::Engine {

namespace {

using engine::AppendUtf8;

constexpr char32_t kReplacement = 0xFFFD;

// ---- UTF-8 <-> UTF-16LE ----------------------------------------------------------------------------

void AppendUtf16Le(std::string& out, char32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

// Next code point of UTF-8 text at `i`, advancing `i`. An ill-formed sequence yields one U+FFFD per
// maximal ill-formed part (the well-formed prefix is consumed, the offending byte is not), so overlong
// forms, encoded surrogates and values above U+10FFFF never pass.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need = 0;
    // Four lead bytes narrow this range: E0 and F0 to shut out overlong forms, ED to shut out
    // surrogates, F4 to stay at or below U+10FFFF. For example, ED A0 80 (U+D800) fails at A0
    // because `hi` is 9F.
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    ++i;
    for (int k = 0; k < need; ++k) {
        if (i >= s.size()) return kReplacement;
        unsigned char b = byte(i);
        if (b < lo || b > hi) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
        // Only the first continuation byte has a special range; later ones may be anything from 80
        // to BF.
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

std::string Utf8ToUtf16Le(std::string_view s) {
    std::string out;
    // Two output bytes per input byte is the upper bound, reached by ASCII; longer sequences need
    // less.
    out.reserve(s.size() * 2);
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = NextUtf8(s, i);
        if (cp >= 0x10000) {
            // Beyond U+FFFF a surrogate pair is needed. U+1F600 leaves 0xF600, whose upper ten
            // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            AppendUtf16Le(out, 0xD800 + (cp >> 10));
            AppendUtf16Le(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUtf16Le(out, cp);
        }
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    auto unitAt = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[k]) |
                                     (static_cast<unsigned char>(bytes[k + 1]) << 8));
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    // Written as `i + 1 < size` rather than `i < size - 1`, which would wrap around for empty
    // input.
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t u = unitAt(i);
        // A high surrogate is joined only if a complete second unit follows, hence the check on `i
        // + 3`.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                // Skips the low surrogate; the loop's own step skips the high one.
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate is replaced alone, and the unit after it is read afresh on the
        // next turn.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
    }
    if (i < bytes.size()) AppendUtf8(out, kReplacement); // an odd last byte
    return out;
}

// ---- Base64 (RFC 4648, standard alphabet) ----------------------------------------------------------

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Four symbols for each started group of three bytes, so 1 byte gives 4 and 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    // The loop leaves 0, 1 or 2 bytes. A single byte 0x4D becomes 010011 and 010000 after zero
    // filling, which is "TQ==".
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t v = at(i) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// Inverts kAlphabet at compile time; -1 marks bytes outside the alphabet, '=' among them.
constexpr std::array<signed char, 256> MakeDecodeTable() {
    std::array<signed char, 256> t{};
    for (auto& v : t) v = -1;
    for (std::size_t k = 0; k < kAlphabet.size(); ++k)
        t[static_cast<unsigned char>(kAlphabet[k])] = static_cast<signed char>(k);
    return t;
}
constexpr std::array<signed char, 256> kDecode = MakeDecodeTable();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void NotBase64(const char* why) {
    throw std::invalid_argument(std::string("not Base64: ") + why);
}

std::string Base64Decode(std::string_view text) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text)
        if (!IsBlank(c)) symbols.push_back(c);
    // Checked after the blanks are gone, so line breaks in wrapped text don't count towards the
    // length.
    if (symbols.size() % 4 != 0) NotBase64("length is not a multiple of 4");
    // Strips at most two '=' from the end. Any further one stays among the data symbols, so "A==="
    // is refused as misplaced padding.
    std::size_t pad = 0;
    while (pad < 2 && pad < symbols.size() && symbols[symbols.size() - 1 - pad] == '=') ++pad;
    std::string out;
    out.reserve(symbols.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t k = 0; k + pad < symbols.size(); ++k) {
        signed char v = kDecode[static_cast<unsigned char>(symbols[k])];
        if (v < 0) NotBase64(symbols[k] == '=' ? "misplaced padding" : "invalid character");
        // Older bits simply shift out of the top of `acc`; `bits` counts those not yet written.
        // "TQ==" collects 12 bits, writes 8 as one byte and drops the remaining 4.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// ---- gzip (RFC 1952) -------------------------------------------------------------------------------

constexpr std::size_t kChunk = 64 * 1024;

std::string Gzip(std::string_view bytes) {
    z_stream zs{};
    // In zlib, 15 is the largest window and adding 16 selects the gzip wrapper instead of the zlib
    // one. Gunzip must use the same setting.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start the compressor");
    std::string out;
    std::array<unsigned char, kChunk> buffer;
    std::size_t consumed = 0;
    int rc = Z_OK;
    do {
        std::size_t left = bytes.size() - consumed;
        // `avail_in` is a uInt, so larger input is fed in portions, and Z_FINISH is passed only
        // with the last one. Empty input gets Z_FINISH at once and still yields a complete gzip
        // stream.
        uInt feed = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
        zs.avail_in = feed;
        int flush = feed == left ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer means deflate may hold more output, so it is called again
        // before new input is offered.
        do {
            zs.next_out = buffer.data();
            zs.avail_out = static_cast<uInt>(buffer.size());
            rc = deflate(&zs, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - zs.avail_out);
        } while (zs.avail_out == 0 && rc != Z_STREAM_END && rc != Z_STREAM_ERROR);
        consumed += feed - zs.avail_in;
    } while (rc != Z_STREAM_END && rc != Z_STREAM_ERROR);
    // Released before the result is checked, so that the throw below doesn't leak the compressor's
    // memory.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip: compression failed");
    return out;
}

std::string Gunzip(std::string_view bytes) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) throw std::runtime_error("gzip: cannot start the decompressor");
    // Frees the inflate state on every way out of the function, including the throws.
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};

    std::string out;
    std::array<unsigned char, kChunk> buffer;
    std::size_t consumed = 0;
    bool ended = false;
    while (true) {
        std::size_t left = bytes.size() - consumed;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
        zs.avail_in = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
        uInt fed = zs.avail_in;
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        int rc = inflate(&zs, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - zs.avail_out);
        // inflate may stop before using all it was given; counting only what it took lets the next
        // turn resume at the right byte.
        consumed += fed - zs.avail_in;
        if (rc == Z_STREAM_END) {
            ended = true;
            if (consumed == bytes.size()) break;
            // Another member follows.
            inflateReset(&zs);
            ended = false;
            continue;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR) {
            if (zs.avail_out == 0) continue; // only the output buffer was full
            break;                           // the input ran out before the stream ended
        }
        throw std::invalid_argument(std::string("not a gzip stream: ") + (zs.msg ? zs.msg : "corrupt data"));
    }
    // Also reached for empty input, so Decompress("") throws rather than returning an empty text.
    if (!ended) throw std::invalid_argument("not a gzip stream: truncated");
    return out;
}

} // namespace

std::string FWCatogery::Compress(std::string_view s) { return Base64Encode(Gzip(Utf8ToUtf16Le(s))); }

std::string FWCatogery::Decompress(std::string_view s) { return Utf16LeToUtf8(Gunzip(Base64Decode(s))); }

// The length of the integer part picks the unit: "1234567" has 7 digits, becomes "1.234567", is
// cut to "1." and trimmed to "1", giving "1M". Decimals are cut, not rounded.
std::string FWCatogery::NumberToUnit(const std::string& value) {
    std::string integer = value.substr(0, value.find('.'));
    std::size_t n = integer.size();
    if (n <= 3) return NumberTrim(CombineFloat(value, 0));
    std::string unit;
    if (n <= 6) {
        integer.insert(n - 3, ".");
        unit = "K";
    } else if (n <= 9) {
        integer.insert(n - 6, ".");
        unit = "M";
    } else {
        integer.insert(n - 9, ".");
        // The part above a billion is formatted again, so units can stack: "1234567890123" becomes
        // "1234.567890123", then "1K", and finally "1KB".
        return NumberToUnit(integer) + "B";
    }
    return NumberTrim(CombineFloat(integer, 0)) + unit;
}

std::string FWCatogery::CombineFloat(const std::string& value, int lenth) {
    std::size_t dot = value.find('.');
    if (dot == std::string::npos) return value;
    std::size_t next = value.find('.', dot + 1);
    std::string second =
        value.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    if (second.empty()) return value;
    // `lenth` is raised to 0 before the cast, since a negative value would turn into a huge size.
    std::size_t keep = std::min(second.size(), static_cast<std::size_t>(std::max(lenth, 0)));
    return value.substr(0, dot) + "." + second.substr(0, keep);
}

std::string FWCatogery::NumberTrim(std::string s) {
    // Requiring a "." protects the zeros of whole numbers: "100.0" shrinks to "100" and stops
    // there, because the point is gone.
    while (!s.empty() && (s.back() == '0' || s.back() == '.') && s.find('.') != std::string::npos)
        s.pop_back();
    return s;
}

} // namespace Fernwood::Engine
