/*
 * These tests pin the text, AES and DES helpers against fixed answers, round trips and bad input.
 * Cipher tests go through the Base64 helpers, since both ciphers exchange Base64 text, and DES
 * puts a layer of hex text beneath it. The failures follow one split: a bad key, IV, Base64 text
 * or hex digit gives std::invalid_argument, while well-formed input that does not decipher gives
 * std::runtime_error. The tests share nothing but constants, so they can run alone or in any
 * order.
 */
#include "sdk/net/crypto/AESUtil.h"
#include "sdk/net/crypto/DESUtil.h"
#include "sdk/net/crypto/StringCategory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using QM::AESUtil;
using QM::DESUtil;
using QM::StringCategory;

// Known-answer vectors were made once with the OpenSSL 3.0 command-line tool; the -K / -iv values are
// the hex of the ASCII key and IV texts below:
//   printf '%s' hello | openssl enc -aes-128-cbc -K 3031...6566 -iv 6665...3130 -base64 -A
//   printf '%s' hello | openssl enc -des-ecb -provider legacy -provider default -K 3132333435363738 |
//     xxd -p | tr -d '\n'   (and that hex text through `openssl base64 -A`)
//   printf '%s' hello | openssl md5
constexpr const char* kAesKey = "0123456789abcdef";
constexpr const char* kAesIv = "fedcba9876543210";
constexpr const char* kDesKey = "12345678";
// Eight characters of three UTF-8 bytes, 24 bytes in all. That is a block and a half for AES,
// which pads it to 32, but exactly three DES blocks, so DES adds a whole block of padding.
constexpr const char* kChinese = "灯笼猫你好，世界";

TEST(CiphersTest, Md5DigestsAndTheEmptyText) {
    EXPECT_EQ(StringCategory::MD5(""), "") << "empty stays empty, not the digest of no bytes";
    EXPECT_EQ(StringCategory::MD5("hello"), "5d41402abc4b2a76b9719d911017c592");
    EXPECT_EQ(StringCategory::MD5("灯笼猫"), "1cde6529297f53dea697cdcb0dbe9a6d");
    // Md5Hex hashes empty input like any other, while MD5 above returns it unchanged; swapping one
    // for the other changes the result for empty text.
    EXPECT_EQ(DESUtil::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DESUtil::Md5Hex("灯笼猫"), "1cde6529297f53dea697cdcb0dbe9a6d");
}

TEST(CiphersTest, Base64ShapeTest) {
    struct Case {
        const char* text;
        bool expected;
    };
    // The shape test ignores white space at the ends but not inside: "ab cdefg" has eight
    // characters and still fails. Up to three "=" pass after at least one letter, so "a===" has
    // the right shape although it cannot be decoded.
    const Case cases[] = {
        {"abcd", true},     {"Test", true},      {"abc=", true},          {"ab==", true},  {"a===", true},
        {"ab+/cd09", true}, {" abcd\t\n", true}, {"abcdefgh====", false}, {"abc", false},  {"ab-d", false},
        {"ab_d", false},    {"ab cd", false},    {"ab cdefg", false},     {"", false},     {"    ", false},
        {"ab=c", false},    {"====", false},     {"abcd====", false},     {"灯笼", false}, {"abcde", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringCategory::IsBase64String(c.text), c.expected);
    }
}

TEST(CiphersTest, Base64EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(StringCategory::ToBase64(plain), encoded);
        EXPECT_EQ(StringCategory::FromBase64(encoded), plain);
    }
    // All 256 byte values, zero included, show that the helpers rely on the string's length and
    // not on a terminator. 256 is 85 groups of three plus one byte, so the padded ending is
    // covered too.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(StringCategory::FromBase64(StringCategory::ToBase64(all)), all);
    // The decoder is looser here than IsBase64String, which rejects inner white space, so the
    // shape test cannot stand in for a trial decode.
    EXPECT_EQ(StringCategory::FromBase64(" Zm9v\r\nYmFy "), "foobar") << "white space is skipped";
}

TEST(CiphersTest, Base64DecodingRejectsMalformedText) {
    // These fail for different reasons: a length that is not a multiple of four, the URL-safe
    // letters "-" and "_", padding before the end, a foreign character, or "Z===", whose single
    // letter carries six bits and so no whole byte.
    for (const char* bad :
         {"Zm9", "Zm9vY", "Zm-v", "Zm_v", "Zm=v", "Z===", "====", "Zg==Zg==", "Zm9v!", "灯笼"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StringCategory::FromBase64(bad), std::invalid_argument);
    }
}

// URLSafe takes standard Base64, decodes and re-encodes it, then turns "+" into "-" and "/" into
// "_" and drops the padding. Its own output is therefore not valid input: "Zm-_" throws.
TEST(CiphersTest, UrlSafeFormNormalisesAndReplacesCharacters) {
    EXPECT_EQ(StringCategory::URLSafe("+/+/"), "-_-_");
    EXPECT_EQ(StringCategory::URLSafe("sY8zYO++dtUhFJ7mnSmRn2JX/devKIEs2rL3MEzNzS1="),
              "sY6oQC--bkJkDE1grCkLo3MO_ajvCMUy7lT9FOlYyA0");
    EXPECT_EQ(StringCategory::URLSafe("Zg=="), "Zg");
    // "Z" and "h" are 25 and 33, bits 011001 and 100001. The first eight bits make the byte 0x66,
    // and the four left over, 0001, are lost, so encoding again gives "g" (100000).
    EXPECT_EQ(StringCategory::URLSafe("Zh=="), "Zg") << "unused low bits are dropped by re-encoding";
    EXPECT_EQ(StringCategory::URLSafe(""), "");
    EXPECT_THROW(StringCategory::URLSafe("Zm-_"), std::invalid_argument);
    EXPECT_THROW(StringCategory::URLSafe("a==="), std::invalid_argument)
        << "the shape test passes, decoding does not";
}

TEST(CiphersTest, AesMatchesKnownAnswers) {
    struct Case {
        const char* plain;
        const char* key;
        const char* cipher;
    };
    // The key's byte length picks the variant: 16, 24 or 32. Padding always adds at least one
    // byte, so 5 bytes become 16 (24 Base64 characters) and 16 bytes become 32 (44 characters).
    const Case cases[] = {
        {"hello", kAesKey, "e+9LrOXmRLLPcEetIhTceH=="},
        {kChinese, kAesKey, "sY8zYO++dtUhFJ7mnSmRn2JX/devKIEs2rL3MEzNzS1="},
        {"0123456789ABCDEF", kAesKey, "cWXrN3E8SsmmqkkKntKxObmzscFfxPacr7MQxZgWpuu="}, // a whole pad block
        {"", kAesKey, "PEbd2dtNiNc/BC0oEwONaD=="},
        {"hello", "0123456789abcdef01234567", "kM32it4CMjn6B9GLYOIVtQ=="},         // AES-192
        {"hello", "0123456789abcdef0123456789abcdef", "Q2nyUtEfyLk1S2lwg4e9gQ=="}, // AES-256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(AESUtil::Encrypt(c.plain, c.key, kAesIv), c.cipher);
        // Decrypt is given the recorded text and not Encrypt's output, so one mistake made the
        // same way in both directions cannot cancel out.
        EXPECT_EQ(AESUtil::Decrypt(c.cipher, c.key, kAesIv), c.plain);
    }
}

TEST(CiphersTest, AesRoundTripsNonAsciiTextAndUtf8KeyMaterial) {
    const std::string text = std::string("{\"tip\":\"网络开小差，请稍后重试～\",\"n\":1} ") + kChinese + " 😀";
    EXPECT_EQ(AESUtil::Decrypt(AESUtil::Encrypt(text, kAesKey, kAesIv), kAesKey, kAesIv), text);

    // Key and IV lengths count UTF-8 bytes: five Chinese characters and a letter make a 16-byte IV.
    const std::string iv = "灯笼猫你好a";
    EXPECT_EQ(AESUtil::Decrypt(AESUtil::Encrypt(text, kAesKey, iv), kAesKey, iv), text);
    EXPECT_NE(AESUtil::Encrypt(text, kAesKey, iv), AESUtil::Encrypt(text, kAesKey, kAesIv));

    // Deciphered bytes that are not UTF-8 come back as U+FFFD.
    EXPECT_EQ(AESUtil::Decrypt(AESUtil::Encrypt("a\xFF", kAesKey, kAesIv), kAesKey, kAesIv), "a\xEF\xBF\xBD");
}

TEST(CiphersTest, AesRejectsKeyAndIvLengths) {
    struct Case {
        std::string key;
        std::string iv;
    };
    // The lengths sit just beside the accepted ones: keys of 0, 15, 17, 33 and 27 bytes, IVs of 0,
    // 15, 17 and 24. The last IV would be long enough for an AES-192 key, but an IV has to be 16
    // bytes.
    const Case cases[] = {
        {"", kAesIv},
        {"0123456789abcde", kAesIv},
        {"0123456789abcdef0", kAesIv},
        {"0123456789abcdef0123456789abcdef0", kAesIv},
        {"灯笼猫你好，世界猫", kAesIv}, // 9 characters, 27 bytes
        {kAesKey, ""},
        {kAesKey, "fedcba987654321"},
        {kAesKey, "fedcba98765432100"},
        {kAesKey, "灯笼猫你好，世界"}, // 8 characters, 24 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.iv);
        EXPECT_THROW(AESUtil::Encrypt("hello", c.key, c.iv), std::invalid_argument);
        // This cipher text is the known answer for "hello", so the exception can come only from
        // the key or IV. Its type also tells a bad length from a wrong key, which gives
        // std::runtime_error.
        EXPECT_THROW(AESUtil::Decrypt("e+9LrOXmRLLPcEetIhTceH==", c.key, c.iv), std::invalid_argument);
    }
}

TEST(CiphersTest, AesRejectsBadCipherText) {
    // Not Base64 at all: an argument error.
    EXPECT_THROW(AESUtil::Decrypt("hello world", kAesKey, kAesIv), std::invalid_argument);
    // The known answer without its "==" is 22 characters long; the decoder does not supply missing
    // padding.
    EXPECT_THROW(AESUtil::Decrypt("e+5NbKQaEGDSdRqwEgKqaO", kAesKey, kAesIv), std::invalid_argument);
    // Base64 whose deciphered padding does not check out.
    for (const char* bad : {
             "e+3OsGVfOJQQaXifNkYgkA==",                     // last byte changed
             "e+3OsGVfOJQQaXif",                             // 12 bytes: not a whole block
             "",                                             // no block at all
             "sY6oQC++bkJkDE1grCkLo3MO/ajvCMUy7lT9FOlYyAA=", // second block tampered
         }) {
        // Whether changed text is noticed depends on the padding its bytes happen to decipher to,
        // so these are fixed texts and not random changes.
        SCOPED_TRACE(bad);
        EXPECT_THROW(AESUtil::Decrypt(bad, kAesKey, kAesIv), std::runtime_error);
    }
    // This key has a valid length of 16 bytes, so it passes the argument check and fails only once
    // the text is deciphered.
    EXPECT_THROW(AESUtil::Decrypt("e+9LrOXmRLLPcEetIhTceH==", "fedcba9876543210", kAesIv), std::runtime_error)
        << "wrong key";
}

TEST(CiphersTest, DesMatchesKnownAnswersAsBase64OfHex) {
    struct Case {
        const char* plain;
        const char* hex;
        const char* cipher;
    };
    // "hello" is padded to one 8-byte block, written as 16 hex digits, then encoded as 24 Base64
    // characters. ECB enciphers each block on its own, so a full block of padding always gives
    // feb959b7d4642fcb: alone for the empty text, and at the end for the 8-byte and 24-byte texts.
    const Case cases[] = {
        {"hello", "ba16c6a0257125af", "YmExNmM2YTAyNTcxMjVhZg=="},
        {kChinese, "e7a6f61a39faa11d232f0180240aff15718f5f302fe717c6feb959b7d4642fcb",
         "ZTdhNmY2MWEzOWZhYTExZDIzMmYwMTgwMjQwYWZmMTU3MThmNWYzMDJmZTcxN2M2ZmViOTU5YjdkNDY0MmZjYg=="},
        {"12345678", "96d0028878d58c89feb959b7d4642fcb", "OTZkMDAyODg3OGQ1OGM4OWZlYjk1OWI3ZDQ2NDJmY2I="},
        {"", "feb959b7d4642fcb", "ZmViOTU5YjdkNDY0MmZjYg=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string cipher = DESUtil::Encrypt(c.plain, kDesKey);
        EXPECT_EQ(cipher, c.cipher);
        EXPECT_EQ(StringCategory::FromBase64(cipher), c.hex) << "Base64 of lower-case ASCII hex";
        EXPECT_EQ(DESUtil::Decrypt(c.cipher, kDesKey), c.plain);
    }
}

TEST(CiphersTest, DesRoundTripsNonAsciiText) {
    const std::string text = std::string("{\"cfg\":\"") + kChinese + "\",\"emoji\":\"😀\"}";
    EXPECT_EQ(DESUtil::Decrypt(DESUtil::Encrypt(text, kDesKey), kDesKey), text);
}

TEST(CiphersTest, DesReadsHexPairsOfTheDecodedText) {
    const auto b64 = [](const std::string& s) { return StringCategory::ToBase64(s); };
    EXPECT_EQ(DESUtil::Decrypt(b64("BA16C6A0257125AF"), kDesKey), "hello") << "upper-case digits are read";
    EXPECT_EQ(DESUtil::Decrypt(b64("ba16c6a0257125afZ"), kDesKey), "hello")
        << "an odd last character is ignored";
    // The trailing character counts as one, not as its three UTF-8 bytes, so it is the odd
    // seventeenth and is dropped. In "ba16c6a0257125a猫" below it completes the eighth pair and is
    // rejected.
    EXPECT_EQ(DESUtil::Decrypt(b64("ba16c6a0257125af猫"), kDesKey), "hello");
    for (const std::string bad :
         {"ba16c6a0257125ag", "zz16c6a0257125af", "ba16c6a0 57125af", "ba16c6a0257125a猫"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DESUtil::Decrypt(b64(bad), kDesKey), std::invalid_argument);
    }
    // Sixteen hex digits are also well-formed Base64, so this gets past the decoder. The first
    // decoded byte is 0x6D, "m", which is no hex digit.
    EXPECT_THROW(DESUtil::Decrypt("ba16c6a0257125af", kDesKey), std::invalid_argument)
        << "raw hex is not the Base64 form";
    EXPECT_THROW(DESUtil::Decrypt("not base64!", kDesKey), std::invalid_argument);
}

TEST(CiphersTest, DesRejectsKeysAndBadCipherText) {
    // Length is counted in characters here, unlike AES: "密钥12345" is 11 bytes but 7 characters.
    // The trailing space is not trimmed, which makes nine.
    for (const char* key : {"", "1234567", "123456789", "密钥12345", "12345678 "}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(DESUtil::Encrypt("hello", key), std::invalid_argument);
        EXPECT_THROW(DESUtil::Decrypt("YmExNmM2YTAyNTcxMjVhZg==", key), std::invalid_argument);
    }
    const auto b64 = [](const std::string& s) { return StringCategory::ToBase64(s); };
    EXPECT_THROW(DESUtil::Decrypt(b64("ba16c6a0257125ae"), kDesKey), std::runtime_error) << "tampered";
    EXPECT_THROW(DESUtil::Decrypt(b64("ba16c6a0257125"), kDesKey), std::runtime_error) << "not a whole block";
    EXPECT_THROW(DESUtil::Decrypt("", kDesKey), std::runtime_error) << "no block at all";
    EXPECT_THROW(DESUtil::Decrypt("YmExNmM2YTAyNTcxMjVhZg==", "87654321"), std::runtime_error) << "wrong key";
}

TEST(CiphersTest, DesKeyCharactersOutsideAsciiBecomeQuestionMarks) {
    // Two Chinese characters count as two key characters, each "?"; a character beyond U+FFFF as two.
    const std::string expected = DESUtil::Encrypt("hello", "??345678");
    EXPECT_EQ(DESUtil::Encrypt("hello", "密钥345678"), expected);
    EXPECT_EQ(DESUtil::Encrypt("hello", "😀345678"), expected);
    // Swapping the two characters changes nothing, since both become "?"; keys that differ only
    // outside ASCII are the same key.
    EXPECT_EQ(DESUtil::Decrypt(expected, "钥密345678"), "hello");
}

TEST(CiphersTest, ToValidUtf8ReplacesIllFormedSequences) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A cut-off but so far valid start becomes one U+FFFD, while bytes that cannot begin or
    // continue a sequence get one each. ED A0 80 gives three because A0 may not follow ED. Some
    // literals are split because a hex escape would swallow a following "a" or "b" as another
    // digit.
    const std::pair<std::string, std::string> cases[] = {
        {kChinese, kChinese},
        {"😀a", "😀a"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xE7\x81", fffd}, // truncated three-byte sequence: one replacement
        {"\xE7\x81"
         "a",
         fffd + "a"},
        {"\xC0\xAF", fffd + fffd},                       // overlong form
        {"\xED\xA0\x80", fffd + fffd + fffd},            // encoded surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // beyond U+10FFFF
        {"\x80", fffd},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(StringCategory::ToValidUtf8(in), out);
    }
}

TEST(CiphersTest, CallsFromSeveralThreadsAreIndependent) {
    // Known answers from above, so that when this test runs alone the threads race for the first DES load.
    const std::string aes = "sY8zYO++dtUhFJ7mnSmRn2JX/devKIEs2rL3MEzNzS1=";
    const std::string des =
        "ZTdhNmY2MWEzOWZhYTExZDIzMmYwMTgwMjQwYWZmMTU3MThmNWYzMDJmZTcxN2M2ZmViOTU5YjdkNDY0MmZjYg==";
    // One counter per thread, sized before any thread starts, so the elements never move and no
    // two threads write the same one; no lock is needed.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        // t is captured by value because the loop goes on changing it; by reference, a thread
        // could count into another's slot.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (AESUtil::Encrypt(kChinese, kAesKey, kAesIv) != aes) ++failures[t];
                if (DESUtil::Decrypt(des, kDesKey) != kChinese) ++failures[t];
                if (DESUtil::Encrypt(kChinese, kDesKey) != des) ++failures[t];
            }
        });
    }
    // Joining must come before the counters are read, and before the locals the threads refer to
    // go out of scope.
    for (std::thread& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

} // namespace
