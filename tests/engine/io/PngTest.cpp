/*
 * Checks PNG encoding and decoding, both as a round trip and on files put together byte by byte.
 * The helpers build on each other: big-endian numbers go into chunks with a length and a checksum,
 * pixel rows are wrapped in a zlib stream, and the signature goes in front. The tests decode such
 * files whole, malformed, cut short or altered, and compare RGBA bytes or look for a phrase in the
 * error. Since the helpers don't check what they are given, they can produce invalid files as
 * easily as valid ones.
 */
#include "engine/io/Png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- a small PNG writer independent of libpng, to build every colour type and broken files ----

std::uint32_t Crc32(const std::string& data) {
    // CRC-32 as PNG chunks use it: the register starts as all ones and is inverted at the end, so
    // empty input gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    // unsigned char keeps a byte such as 0x89 from being sign-extended into the upper bits of crc.
    for (unsigned char c : data) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones if the low bit is set and 0 if not, so the polynomial is
        // mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Writes the most significant byte first, the order of PNG fields and of the zlib checksum: 258
// becomes 0, 0, 1, 2.
void PutU32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::string Chunk(const std::string& type, const std::string& data) {
    std::string out;
    // The length counts the data alone, while the checksum below covers the type as well. IEND
    // therefore has length 0 but still a checksum over its four letters.
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    PutU32(out, Crc32(body));
    return out;
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string Zlib(const std::string& raw) {
    // The zlib header. Read as one big-endian number it is 30721 = 31 * 991, and a reader rejects
    // a header that isn't a multiple of 31.
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // The body runs at least once, so empty input still gets a final block of length 0; without it
    // the stream would have no end.
    do {
        // A stored block has a 16-bit length, so it takes at most 65535 bytes. 70000 bytes would
        // become blocks of 65535 and 4465.
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        // Bit 0 marks the last block, and the two zero bits above it select a stored block. The
        // rest of the byte is padding, which puts the length on a byte boundary.
        out.push_back(last ? 1 : 0);
        // The length and its complement go out low byte first, the reverse of PutU32. A reader
        // compares the two: for n = 5 the bytes are 05 00 FA FF.
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(~n & 0xFF));
        out.push_back(static_cast<char>((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes. Both sums stay below 65521 and so fit 16 bits each
    // when packed together. The single byte 97 gives a = 98 and b = 98, stored as 00 62 00 62.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(out, (b << 16) | a);
    return out;
}

// The data is 4 + 4 + 5 = 13 bytes, a size that the corrupted checksum test below counts on.
std::string Ihdr(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace = 0) {
    std::string d;
    PutU32(d, w);
    PutU32(d, h);
    d.push_back(static_cast<char>(depth));
    d.push_back(static_cast<char>(colorType));
    // Compression and filter method; PNG defines just 0 for both.
    d.push_back(0);
    d.push_back(0);
    d.push_back(static_cast<char>(interlace));
    return Chunk("IHDR", d);
}

// Eight bytes long. The escape \x89 ends before the P, since P is not a hex digit.
const std::string kSignature = "\x89PNG\r\n\x1a\n";

// `scanlines`: the raw image data, each row starting with its filter byte.
std::string MakePng(std::uint32_t w, std::uint32_t h, int depth, int colorType, const Bytes& scanlines,
                    const std::string& extraChunks = {}, int interlace = 0) {
    // The extra chunks stand between header and image data, because PLTE and tRNS have to come
    // before IDAT. A caller passing both must put PLTE first.
    return kSignature + Ihdr(w, h, depth, colorType, interlace) + extraChunks +
           Chunk("IDAT", Zlib(std::string(scanlines.begin(), scanlines.end()))) + Chunk("IEND", "");
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The casts wrap modulo 256, and neighbouring pixels differ in all four channels, so shifted or
// swapped bytes show up. Pixel 0 is (0, 255, 3, 0): an encoder that cleared the colour under zero
// alpha would fail the round trip.
Texture MakeTexture(int w, int h) {
    Texture t;
    t.width = w;
    t.height = h;
    for (int i = 0; i < w * h; ++i) {
        t.rgba.push_back(static_cast<std::uint8_t>(i * 37));
        t.rgba.push_back(static_cast<std::uint8_t>(255 - i));
        t.rgba.push_back(static_cast<std::uint8_t>(i * 11 + 3));
        t.rgba.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0 : (i % 3 == 1 ? 255 : 128)));
    }
    return t;
}

TEST(Png, EncodeThenDecodeGivesThePixelsBack) {
    // The first pair is spelled out so that the compiler can deduce the list's element type; the
    // bare braces after it then convert to that type.
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {2, 5}, {67, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Texture in = MakeTexture(w, h);
        std::string error;
        std::string file = Png::Encode(in, &error);
        ASSERT_FALSE(file.empty()) << error;
        EXPECT_EQ(file.substr(0, 8), kSignature);
        auto out = Png::Decode(file, 0, &error);
        ASSERT_TRUE(out.has_value()) << error;
        EXPECT_EQ(out->width, w);
        EXPECT_EQ(out->height, h);
        EXPECT_EQ(out->rgba, in.rgba);
    }
}

TEST(Png, EncodeRefusesTexturesWhoseBytesDoNotMatchTheirSize) {
    Texture empty;
    Texture shortBytes = MakeTexture(2, 2);
    // Leaves 15 bytes where 2 by 2 pixels need 16.
    shortBytes.rgba.pop_back();
    Texture negative = MakeTexture(1, 1);
    // Keeps the four bytes of one pixel, so the width's sign is what makes this texture invalid.
    negative.width = -1;
    for (const Texture* t : {&empty, &shortBytes, &negative}) {
        std::string error;
        EXPECT_EQ(Png::Encode(*t, &error), "");
        EXPECT_NE(error.find("invalid texture"), std::string::npos) << error;
    }
}

TEST(Png, EveryColourTypeDecodesToRgba8) {
    struct Case {
        const char* name;
        std::string file;
        Bytes expected; // 2x2 pixels, top row first
    };
    // Three entries of three bytes: index 0 is (10, 20, 30), index 1 is (40, 50, 60) and index 2
    // is (70, 80, 90).
    std::string plte = Chunk("PLTE", Str({10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // Each row starts with filter byte 0, so the bytes after it are the samples themselves.
    // Samples under 8 bits fill a byte from the top: 0x80 in grey 1 is 1 then 0, white then black,
    // and 0x10 in palette 2 is 00 then 01, indexes 0 and 1. 16-bit samples shrink to 8, so 0x8080
    // becomes 128. For grey and rgb, tRNS names one colour in 16-bit values, and pixels that match
    // it get alpha 0.
    const Case cases[] = {
        {"grey 8",
         MakePng(2, 2, 8, 0, {0, 0, 128, 0, 255, 7}),
         {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 7, 7, 7, 255}},
        {"grey 1",
         MakePng(2, 2, 1, 0, {0, 0x80, 0, 0x40}),
         {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 16",
         MakePng(2, 2, 16, 0, {0, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0xFF, 0xFF}),
         {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"grey 8 with tRNS",
         MakePng(2, 2, 8, 0, {0, 0, 9, 0, 9, 0}, Chunk("tRNS", Str({0, 9}))),
         {0, 0, 0, 255, 9, 9, 9, 0, 9, 9, 9, 0, 0, 0, 0, 255}},
        {"grey + alpha 8",
         MakePng(2, 2, 8, 4, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}),
         {1, 1, 1, 2, 3, 3, 3, 4, 5, 5, 5, 6, 7, 7, 7, 8}},
        {"rgb 8",
         MakePng(2, 2, 8, 2, {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}),
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
        {"rgb 8 with tRNS",
         MakePng(2, 2, 8, 2, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 1, 2, 3},
                 Chunk("tRNS", Str({0, 4, 0, 5, 0, 6}))),
         {1, 2, 3, 255, 4, 5, 6, 0, 1, 2, 3, 255, 1, 2, 3, 255}},
        {"rgb 16",
         MakePng(2, 2, 16, 2,
                 {0, 0xFF, 0xFF, 0, 0, 0x80, 0x80, 0, 0, 0, 0, 0xFF, 0xFF,   // (FFFF, 0, 8080) (0, 0, FFFF)
                  0, 0,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0xFF, 0xFF}), // (0, 0, 0) (0, 0, FFFF)
         {255, 0, 128, 255, 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255}},
        {"rgba 8",
         MakePng(2, 2, 8, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"rgba 16", MakePng(1, 1, 16, 6, {0, 0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x00, 0x00}), {255, 0, 128, 0}},
        {"palette 8",
         MakePng(2, 2, 8, 3, {0, 0, 1, 0, 2, 0}, plte),
         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 10, 20, 30, 255}},
        // Entries beyond the tRNS list stay opaque.
        {"palette 2 with tRNS",
         MakePng(2, 2, 2, 3, {0, 0x10, 0, 0x80}, plte + Chunk("tRNS", Str({0, 128}))),
         {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 10, 20, 30, 0}},
        // Adam7 on 2x2: pass 1 holds (0,0), pass 6 holds (1,0), pass 7 holds the second row.
        {"interlaced rgba 8",
         MakePng(2, 2, 8, 6, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}, {}, 1),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto t = Png::Decode(c.file, 0, &error);
        ASSERT_TRUE(t.has_value()) << error;
        // The size follows from the expected bytes: four are one pixel, anything else here is 2 by
        // 2. A case of another shape would need its own width and height.
        bool oneByOne = c.expected.size() == 4;
        EXPECT_EQ(t->width, oneByOne ? 1 : 2);
        EXPECT_EQ(t->height, oneByOne ? 1 : 2);
        EXPECT_EQ(t->rgba, c.expected);
        EXPECT_TRUE(t->IsValid());
    }
}

TEST(Png, DimensionCapRejectsLargeImagesBeforeDecoding) {
    struct Case {
        std::uint32_t w, h;
        int cap;
        bool ok;
    };
    // The cap is inclusive and applies to each side rather than to the pixel count: 64 by 64
    // passes a cap of 64, but 65 by 1 doesn't. A cap of 0 sets no caller limit.
    const Case cases[] = {
        {64, 64, 64, true}, {65, 1, 64, false}, {1, 65, 64, false},
        {64, 64, 0, true},  {1, 1, 1, true},    {2, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " cap " + std::to_string(c.cap));
        Bytes rows;
        for (std::uint32_t y = 0; y < c.h; ++y) {
            // Every row needs its filter byte before the c.w grey samples.
            rows.push_back(0);
            rows.insert(rows.end(), c.w, 200);
        }
        std::string error;
        auto t = Png::Decode(MakePng(c.w, c.h, 8, 0, rows), c.cap, &error);
        EXPECT_EQ(t.has_value(), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("too large"), std::string::npos) << error;
        }
    }

    // A header that claims a huge picture over a few bytes of data: refused from the header alone, also
    // without a caller's cap, instead of reserving gigabytes.
    for (int cap : {4096, 0}) {
        std::string error;
        // Decoded, this picture would take 100000 * 100000 * 4 = 40000000000 bytes.
        auto t = Png::Decode(MakePng(100000, 100000, 8, 6, {0, 1, 2, 3, 4}), cap, &error);
        EXPECT_FALSE(t.has_value());
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
}

TEST(Png, CorruptDataFailsWithAReason) {
    const std::string good = MakePng(2, 2, 8, 2, {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12});
    // Proves that the base file decodes, so failures of its altered copies come from the
    // alterations.
    ASSERT_TRUE(Png::Decode(good, 0).has_value());

    std::string badIhdrCrc = good;
    // The offset skips 8 signature bytes, 8 bytes of length and type, and 13 bytes of header data.
    badIhdrCrc[8 + 8 + 13] ^= 0x01; // first CRC byte of IHDR
    // PNG defines filter types 0 to 4, so 9 is unknown.
    std::string badFilter = MakePng(2, 2, 8, 2, {9, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12});
    // Holds 4 bytes where two rows of 1 + 6 bytes need 14.
    std::string shortData = MakePng(2, 2, 8, 2, {0, 1, 2, 3});
    // Chunk computes a correct checksum over the garbage, so the fault lies in the zlib stream and
    // not in the chunk around it.
    std::string badZlib =
        kSignature + Ihdr(2, 2, 8, 2) + Chunk("IDAT", "\x78\x01garbage") + Chunk("IEND", "");
    std::string badColourType = kSignature + Ihdr(2, 2, 8, 5) + Chunk("IEND", "");
    std::string zeroWidth = MakePng(0, 2, 8, 0, {0, 0});
    std::string noIdat = kSignature + Ihdr(2, 2, 8, 2) + Chunk("IEND", "");
    std::string paletteMissing = MakePng(2, 2, 8, 3, {0, 0, 1, 0, 2, 0});

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // A wrong signature reads as not a PNG, and faults after a good signature read as corrupt. The
    // last case cuts 20 bytes: 12 of IEND, 4 of the IDAT checksum and the 4 Adler-32 bytes that
    // close the zlib stream. The pixel data is thus complete, and the file must still be refused.
    const Case cases[] = {
        {"empty", "", "not a PNG"},
        {"text", "hello, this is not an image", "not a PNG"},
        {"signature only", kSignature, "corrupt"},
        {"IHDR CRC", badIhdrCrc, "corrupt"},
        {"unknown filter", badFilter, "corrupt"},
        {"too little pixel data", shortData, "corrupt"},
        {"broken deflate stream", badZlib, "corrupt"},
        {"invalid colour type", badColourType, "corrupt"},
        {"zero width", zeroWidth, "corrupt"},
        {"no image data", noIdat, "corrupt"},
        {"palette image without palette", paletteMissing, "corrupt"},
        {"truncated in IDAT", good.substr(0, good.size() - 20), "corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto t = Png::Decode(c.bytes, 0, &error);
        EXPECT_FALSE(t.has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Png, NoTruncationOrFlippedByteCrashesTheDecoder) {
    const std::string good = Png::Encode(MakeTexture(5, 4));
    ASSERT_FALSE(good.empty());
    // A changed byte need not spoil the picture, so the decoder may succeed with a valid texture
    // or fail with a reason.
    auto check = [](const std::string& bytes) {
        std::string error;
        auto t = Png::Decode(bytes, 0, &error);
        if (t)
            EXPECT_TRUE(t->IsValid());
        else
            EXPECT_FALSE(error.empty());
    };
    // Stricter than the flipped bytes below: each shortened file must fail, even if it lacks just
    // the last byte after all the pixels.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE("truncated to " + std::to_string(n));
        std::string error;
        EXPECT_FALSE(Png::Decode(good.substr(0, n), 0, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i) + " flipped");
        std::string bent = good;
        // The xor inverts four bits, so the byte is certain to differ. Working on a new copy keeps
        // the damage to one byte per round.
        bent[i] = static_cast<char>(bent[i] ^ 0xA5);
        check(bent);
    }
}

} // namespace
