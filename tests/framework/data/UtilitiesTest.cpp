/*
 * Checks the text-packing, hashing, number and setter helpers, mostly by running tables of inputs
 * through one static function and comparing exact results. Packing is tested in both directions:
 * Base64 text of gzipped UTF-16LE is unpacked to UTF-8, and what Compress produces is fed back
 * through Decompress. The number tests cover parsing amounts, shortening them with unit letters
 * and the intermediate steps of that shortening. The last tests check that the setters store a
 * value and return true just when it differs from the present one.
 */
#include "framework/data/FWCatogery.h"
#include "framework/data/SetPropertyUtilityExt.h"
#include "framework/data/StaticCategory.h"
#include "framework/data/StringUtil.h"

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/io/Sprite.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Fernwood::Engine::FWCatogery;
using Fernwood::SDK::StaticCategory;

// Packed texts made once with python3: base64.b64encode(gzip.compress(text.encode("utf-16-le"), mtime=0)).
struct PackedVector {
    const char* text;
    const char* packed;
};
// The third text has characters above U+FFFF, which UTF-16 stores as surrogate pairs: U+1F63A
// becomes D83D DE3A, then four bytes again in UTF-8. The empty text still has a packed form, while
// an empty packed string is rejected as malformed further down.
const PackedVector kPacked[] = {
    {"", "H4sIAAAAAAACAwMAAAAAAAAAAAA="},
    {"灯笼猫：欢迎来到旅途！", "H4sIAAAAAAACA8svsKnWLpb6r5R9rj813SDoaKrIBMb/AITnk9wWAAAA"},
    {"cat \U0001F63A \U00020BB7野家 \U0010FFFF end",
     "H4sIAAAAAAACA0tmSGQoYVBgsL1hdU+BwenG9vvnJm6LVmD4f/v/fQWGVIY8hhQGANkicb4kAAAA"},
    {R"({"store":[{"id":1,"name":"小橘"}]})",
     "H4sIAAAAAAACA6tmUGIoZihhyGcoYkgFsq0YohmqgXQmQwqYZ8igA6TzGBIZcqHySgz8MRFZSgy1DLFADADVmSlIQAAAAA=="},
};

TEST(FWCatogeryTest, UnpacksTextsPackedByAnotherToolAndPacksThemBack) {
    for (const PackedVector& v : kPacked) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(FWCatogery::Decompress(v.packed), v.text);

        // The result is not compared with v.packed, because two gzip encoders may produce
        // different bytes for the same text. The prefix, the padded Base64 length, the absence of
        // line breaks and the round trip are what must hold.
        std::string packed = FWCatogery::Compress(v.text);
        EXPECT_TRUE(packed.starts_with("H4sI")) << packed; // the gzip magic and deflate method
        EXPECT_EQ(packed.size() % 4, 0u);
        EXPECT_EQ(packed.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(FWCatogery::Decompress(packed), v.text);
    }
}

TEST(FWCatogeryTest, RoundTripsATextLargerThanTheWorkBuffers) {
    // Pseudo-random code points from all planes compress badly, so both the packed and the unpacked
    // bytes span several buffers.
    std::string text;
    // A fixed seed gives the same text on every run, and the unsigned arithmetic wraps modulo 2^32
    // by definition.
    std::uint32_t state = 12345;
    for (int i = 0; i < 60000; ++i) {
        state = state * 1664525u + 1013904223u;
        // The shift drops the generator's low bits, which repeat with short periods. The remainder
        // is at most 0x10FFDE, so code points run from 0x20 to 0x10FFFE.
        char32_t cp = 0x20 + (state >> 8) % 0x10FFDF;
        // Surrogates have no valid UTF-8 form. Left in, they would come back as replacement
        // characters and the round trip could not match.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x4E00;
        if (cp < 0x80) {
            text.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Each branch writes the UTF-8 form for its range, the lead byte carrying the top bits
            // and each later byte six more. U+4E00 becomes E4 B8 80 here.
            text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    std::string packed = FWCatogery::Compress(text);
    // Four Base64 characters carry three bytes, so more than 87381 characters means at least 64
    // KiB of gzip data.
    ASSERT_GT(packed.size(), 4u * 64 * 1024 / 3);
    EXPECT_EQ(FWCatogery::Decompress(packed), text);
}

TEST(FWCatogeryTest, UnpackingReadsJoinedMembersAndWrappedLines) {
    // Gzip allows several members back to back. A reader that stops at the end of the first one
    // would return only part of this text.
    EXPECT_EQ(FWCatogery::Decompress("H4sIAAAAAAACA/MNAgBvE2uBAgAAAB+LCAAAAAAAAgPjCwEAnKpcswIAAAA="), "前后");
    // This is the second entry of kPacked with a CR LF and a final LF put in, so line breaks must
    // be skipped rather than counted as invalid characters.
    EXPECT_EQ(FWCatogery::Decompress("H4sIAAAAAAACA8svsKnWLpb6r5R9\r\nrj813SDoaKrIBMb/AITnk9wWAAAA\n"),
              "灯笼猫：欢迎来到旅途！");
}

TEST(FWCatogeryTest, UnpackingMalformedInputThrows) {
    const char* cases[] = {
        "",                                                             // no gzip stream at all
        "not base64!",                                                  // invalid characters
        "H4sIAAAAAAACAwMAAAAAAAAAAAA",                                  // length not a multiple of 4
        "H4sI=AAAAAACAwMAAAAAAAAAAAA=",                                 // padding inside
        "eJxLZEhiSGYAAASaASc=",                                         // a zlib stream, not gzip
        "H4sIAAAAAAACA8svsKnWLpb6r5R9rj813SDoaKrIBMb/AITnk9w=",         // trailer cut off
        "H4sIAAAAAAACA8svsKnWLpb6r5R9rj813SDoaKrIBMb/AITnkyMWAAAA",     // wrong checksum
        "H4sIAAAAAAACA8svsKnWLpb6r5R9rj813SDoaKrIBMb/AITnk9wWAAAAeHl6", // garbage after the stream
    };
    // The cases fail at different stages, from the Base64 alphabet and padding to the gzip header,
    // checksum and trailing bytes, yet callers see one exception type for all of them.
    for (const char* packed : cases)
        EXPECT_THROW(FWCatogery::Decompress(packed), std::invalid_argument) << packed;
}

TEST(FWCatogeryTest, InvalidTextBecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Packed UTF-16LE made with python3: "a", a lone high surrogate, "b"; and "a" plus an odd byte.
    EXPECT_EQ(FWCatogery::Decompress("H4sIAAAAAAACA0tkYLiRxAAA8RA7pgYAAAA="), "a" + fffd + "b");
    // A last byte without its partner is half a UTF-16 unit and yields one replacement instead of
    // being dropped.
    EXPECT_EQ(FWCatogery::Decompress("H4sIAAAAAAACA0tkSAIAcXjoFQMAAAA="), "a" + fffd);

    // Ill-formed UTF-8 is packed as one replacement per maximal ill-formed part.
    struct Case {
        std::string in;
        std::string out;
    };
    // A maximal part is the longest prefix that could still begin a valid character. E7 81 is such
    // a prefix, so both bytes share one replacement. ED may not be followed by A0, nor F4 by 90,
    // so there each byte is replaced on its own.
    const Case cases[] = {
        {"x\xC0\xAFy", "x" + fffd + fffd + "y"},         // overlong "/"
        {"\xED\xA0\x80", fffd + fffd + fffd},            // an encoded surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // above U+10FFFF
        {"\xE7\x81"
         "z",
         fffd + "z"},                             // cut-off sequence
        {"\xFF\x80", fffd + fffd},                // bytes that never start anything
        {"\xF0\x9F\x98\xBA", "\xF0\x9F\x98\xBA"}, // a valid supplementary character
    };
    for (const Case& c : cases) EXPECT_EQ(FWCatogery::Decompress(FWCatogery::Compress(c.in)), c.out);
}

TEST(StringUtilTest, Md5) {
    struct Case {
        const char* in;
        const char* digest;
    };
    // Expected digests from python3 hashlib.md5(text.encode("utf-8")).hexdigest().
    const Case cases[] = {
        {"", ""}, // returned unchanged, not the digest of no bytes
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"灯笼猫", "1cde6529297f53dea697cdcb0dbe9a6d"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    // The digest is taken over the UTF-8 bytes and written as lower-case hex.
    for (const Case& c : cases) EXPECT_EQ(KDL::StringUtil::MD5(c.in), c.digest) << c.in;
}

TEST(StaticCategoryTest, SafeParseReadsAmounts) {
    struct Case {
        const char* in;
        float out;
    };
    // Commas are dropped as group separators wherever they stand among the integer digits, so
    // "1,5" is 15. 16777217 is 2^24 + 1, which a float cannot hold, and it rounds to 16777216. A
    // value too small for a float becomes 0 without an error.
    const Case cases[] = {
        {"1.5", 1.5f},
        {"1,500", 1500.0f},
        {"1,500.25", 1500.25f},
        {"1,5", 15.0f},
        {" -2.5\t", -2.5f},
        {"+3", 3.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1e3", 1000.0f},
        {"1.5E-2", 0.015f},
        {"007", 7.0f},
        {"0.1", 0.1f},
        {"16777217", 16777216.0f},
        {"1e-50", 0.0f},
        {"3.4e38", 3.4e38f},
    };
    for (const Case& c : cases) EXPECT_EQ(StaticCategory::SafeParse(c.in), c.out) << c.in;
    // NaN is unequal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(StaticCategory::SafeParse("NaN")));
    EXPECT_EQ(StaticCategory::SafeParse("-Infinity"), -std::numeric_limits<float>::infinity());
}

TEST(StaticCategoryTest, SafeParseRejectsMalformedAndHugeAmounts) {
    const char* malformed[] = {"",      " ",    "abc",  "1.5.2", ",5", "1.5,0", "1e", "--1",
                               "1 000", "0x10", "1.5f", ".",     "-",  "e5",    "１", "1e+"};
    // Text that is no number and a number beyond the float range throw different types. 3.4e38
    // still fits, while -4e38 and 1e39 do not. Commas may neither lead nor follow the decimal
    // point.
    for (const char* in : malformed) EXPECT_THROW(StaticCategory::SafeParse(in), std::invalid_argument) << in;
    for (const char* in : {"1e39", "-4e38", "1,000e40"})
        EXPECT_THROW(StaticCategory::SafeParse(in), std::out_of_range) << in;
}

struct UnitCase {
    const char* in;
    const char* out;
};

TEST(FWCatogeryTest, IntegerUnits) {
    const UnitCase cases[] = {
        {"100", "100"},       {"999.5", "999"},         {"12", "12"},         {"1000", "1K"},
        {"1234", "1K"},       {"12345", "12K"},         {"999999.9", "999K"}, {"1234567", "1M"},
        {"1234567890", "1B"}, {"1234567890123", "1KB"},
    };
    // Whole units are cut, not rounded: 999999.9 stays 999K. Past a thousand billions the letters
    // combine, so 1234567890123 gives 1KB.
    for (const UnitCase& c : cases) EXPECT_EQ(FWCatogery::NumberToUnit(c.in), c.out) << c.in;

    struct CombineCase {
        const char* in;
        int lenth;
        const char* out;
    };
    const CombineCase combine[] = {
        {"1.2345", 2, "1.23"}, {"1.2", 5, "1.2"},   {"12", 2, "12"},
        {"12.", 2, "12."},     {"1.2.3", 5, "1.2"}, {"1.5", 0, "1."},
    };
    // Digits past the requested count are cut off, and a second point ends the number. With a
    // count of 0 the point itself remains, as in "1.", which NumberTrim below then removes.
    for (const CombineCase& c : combine) EXPECT_EQ(FWCatogery::CombineFloat(c.in, c.lenth), c.out) << c.in;

    // Zeros are trimmed only behind a decimal point, so "100" keeps its own.
    const UnitCase trim[] = {{"1.500", "1.5"}, {"10.0", "10"}, {"100", "100"}, {"1.", "1"}, {"", ""}};
    for (const UnitCase& c : trim) EXPECT_EQ(FWCatogery::NumberTrim(c.in), c.out) << c.in;
}

TEST(StaticCategoryTest, TwoDecimalUnits) {
    const UnitCase cases[] = {
        {"1234", "1.23K"}, {"1500", "1.5K"},     {"2000", "2K"},          {"12.345", "12.34"},
        {"1000.5", "1K"},  {"1234567", "1.23M"}, {"1234567890", "1.23B"}, {"999", "999"},
        {"0.10", "0.1"},   {"1.5E+07", "15M"},   {"1,5", "1.5"},          {"12345678901234", "12.34KB"},
    };
    // Two decimals are kept by cutting and trailing zeros go: 1234 is 1.234 thousand and gives
    // 1.23K, 1000.5 gives 1K. A comma counts as the decimal point here, so "1,5" is 1.5, unlike in
    // SafeParse.
    for (const UnitCase& c : cases) EXPECT_EQ(StaticCategory::NumberToUnit(c.in, false), c.out) << c.in;

    EXPECT_EQ(StaticCategory::NumberToUnit(1000.5), "1K");
    EXPECT_EQ(StaticCategory::NumberToUnit(12.345), "12.34");
    EXPECT_EQ(StaticCategory::NumberToUnit(0.1f), "0.1");
    EXPECT_EQ(StaticCategory::NumberToUnit(1.5e7f), "15M"); // "1.5E+07" as a float's general format
    EXPECT_EQ(StaticCategory::NumberToUnit(1.5e7), "15M");
}

TEST(StaticCategoryTest, StepsOfTheTwoDecimalUnits) {
    const UnitCase realNum[] = {
        {"1.5E+07", "15000000"}, {"1.23456E+02", "123456"}, {"150", "150"},
        {"1.5E-07", "1.5E-07"},  {"15E+3", "15E+3"},
    };
    for (const UnitCase& c : realNum) EXPECT_EQ(StaticCategory::GetRealNum(c.in), c.out) << c.in;
    EXPECT_THROW(StaticCategory::GetRealNum("1.5E+x"), std::invalid_argument);
    EXPECT_THROW(StaticCategory::GetRealNum("1.5E+999"), std::out_of_range);

    // Both helpers accept a comma or a point as the decimal separator and keep the one they found.
    // NumberTrimTemp also removes spaces inside the number.
    EXPECT_EQ(StaticCategory::CombineFloatTemp("1,2345", 2), "1,23");
    EXPECT_EQ(StaticCategory::CombineFloatTemp("1.2345", 3), "1.234");
    EXPECT_EQ(StaticCategory::NumberTrimTemp("1,50"), "1,5");
    EXPECT_EQ(StaticCategory::NumberTrimTemp("1 2.50"), "12.5");
}

TEST(StaticCategoryTest, GeneralFormat) {
    struct Case {
        double value;
        int precision;
        const char* out;
    };
    // Precision counts significant digits. The exponent form starts when the decimal exponent
    // reaches the precision or falls below -4: 999999999999999 has exponent 14 and stays plain at
    // 15 digits, 1e15 does not. Negative zero loses its sign.
    const Case cases[] = {
        {1000.5, 15, "1000.5"},
        {static_cast<double>(0.1f), 7, "0.1"},
        {static_cast<double>(0.1f), 15, "0.100000001490116"},
        {1.5e7, 7, "1.5E+07"},
        {1.5e7, 15, "15000000"},
        {0.0001, 15, "0.0001"},
        {0.00001, 15, "1E-05"},
        {-2.5, 15, "-2.5"},
        {123456789012345678.0, 15, "1.23456789012346E+17"},
        {999999999999999.0, 15, "999999999999999"},
        {1e15, 15, "1E+15"},
        {1e100, 15, "1E+100"},
        {0.0, 15, "0"},
        {-0.0, 15, "0"},
        {std::numeric_limits<double>::infinity(), 15, "Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaticCategory::FormatGeneral(c.value, c.precision), c.out) << c.out;
}

TEST(SetPropertyUtilityExtTest, SetClassStoresOnlyChanges) {
    using Text = std::shared_ptr<const std::string>;
    Text original = std::make_shared<const std::string>("猫");
    Text current = original;

    // Equal by the value's own equality: nothing changes, the stored object stays.
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(current, std::make_shared<const std::string>("猫")));
    // Comparing the raw pointers shows that the equal but separate string was not swapped in.
    EXPECT_EQ(current.get(), original.get());

    Text other = std::make_shared<const std::string>("狗");
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, other));
    EXPECT_EQ(current, other);
    // Null is an ordinary value here: going to or from it is a change, null over null is not.
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, Text()));
    EXPECT_EQ(current, nullptr);
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(current, Text()));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, original));

    // Sprites have no equality of their own: two records with the same content are two sprites.
    engine::Sprite record;
    record.path = "cat/a";
    record.name = "a";
    auto a = std::make_shared<const engine::Sprite>(record);
    auto b = std::make_shared<const engine::Sprite>(record);
    engine::SpritePtr sprite = a;
    // Only the same object counts as unchanged, so b replaces a although their fields match.
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(sprite, engine::SpritePtr(a)));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(sprite, engine::SpritePtr(b)));
    EXPECT_EQ(sprite, b);
}

TEST(SetPropertyUtilityExtTest, SetColorComparesEveryComponentExactly) {
    engine::Color c{1, 0.5f, 0.25f, 1};
    EXPECT_FALSE(SetPropertyUtilityExt::SetColor(c, {1, 0.5f, 0.25f, 1}));
    // Each candidate differs in a single component, so leaving any one out of the comparison would
    // fail a round. The step from 0.5 to 0.5001 shows there is no tolerance.
    for (engine::Color changed : {engine::Color{0.9f, 0.5f, 0.25f, 1}, engine::Color{1, 0.5001f, 0.25f, 1},
                                  engine::Color{1, 0.5f, 0.3f, 1}, engine::Color{1, 0.5f, 0.25f, 0.99f}}) {
        engine::Color current{1, 0.5f, 0.25f, 1};
        EXPECT_TRUE(SetPropertyUtilityExt::SetColor(current, changed));
        EXPECT_EQ(current, changed);
    }
}

} // namespace
