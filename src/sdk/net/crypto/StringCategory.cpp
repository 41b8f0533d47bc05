/*
 * Encodes and decodes Base64, tests text for its shape, rewrites it in URL-safe form and repairs
 * ill-formed UTF-8; MD5 is passed on to StringUtil. Encoding reads kAlphabet and decoding reads
 * kValues, which is computed from it, so the two directions agree. URLSafe is a decode followed by
 * an encode, while IsBase64String looks at the characters alone. The tables are constant and
 * everything else is local to a call.
 */
#include "sdk/net/crypto/StringCategory.h"

#include "framework/data/StringUtil.h"

#include <array>
#include <stdexcept>

namespace QM {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Value of each byte as an alphabet character, or -1.
constexpr auto kValues = [] {
    // Built at compile time with one entry per byte value, so any unsigned char is a valid index.
    // The fill must come before the loop, which then sets "A" to 0 and so on up to "/" at 63.
    std::array<int, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}();

} // namespace

std::string StringCategory::MD5(std::string_view source) { return KDL::StringUtil::MD5(source); }

bool StringCategory::IsBase64String(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsSpace(s[begin])) ++begin;
    while (end > begin && IsSpace(s[end - 1])) --end;
    const std::string_view t = s.substr(begin, end - begin);
    if (t.empty() || t.size() % 4 != 0) return false;
    std::size_t i = 0;
    while (i < t.size() && IsAlphabet(t[i])) ++i;
    // From here only "=" may follow up to the end. "ab==" passes with 2 letters, "ab=c" stops at
    // index 3 and fails, and "====" fails with four "=". White space inside the text fails too,
    // although FromBase64 would skip it.
    const std::size_t letters = i;
    while (i < t.size() && t[i] == '=') ++i;
    return i == t.size() && i - letters <= 3;
}

std::string StringCategory::URLSafe(std::string_view toEncodeAsBytes) {
    // The round trip clears unused low bits: "QR==" decodes to the byte 41 and is encoded as
    // "QQ==", so the result is "QQ". Text already in URL-safe form throws if it holds "-" or "_".
    std::string out = ToBase64(FromBase64(toEncodeAsBytes));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

std::string StringCategory::ToBase64(std::string_view bytes) {
    // Each group of three bytes, the last one possibly short, takes four characters: 4 bytes give
    // (4 + 2) / 3 * 4 = 8.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 3 * 3;
    for (std::size_t i = 0; i < whole; i += 3) {
        // Packs three bytes into 24 bits and cuts them into four 6-bit indices: "Man" gives 19,
        // 22, 5 and 46, which is "TWFu".
        const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - whole;
    if (rest != 0) {
        // The missing bytes count as zero bits. One byte left gives two characters and "==", as
        // "M" becomes "TQ=="; two give three characters and one "=".
        const unsigned v = (unsigned{in[whole]} << 16) | (rest == 2 ? unsigned{in[whole + 1]} << 8 : 0u);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::string StringCategory::FromBase64(std::string_view text) {
    // White space is skipped; replies are usually one line, so the copy is made only when needed.
    std::string cleaned;
    // Views either the caller's text or the copy in cleaned, so cleaned must not change once this
    // points to it.
    std::string_view clean = text;
    for (char c : text)
        if (IsSpace(c)) {
            cleaned.reserve(text.size());
            for (char d : text)
                if (!IsSpace(d)) cleaned.push_back(d);
            clean = cleaned;
            break;
        }
    // Empty text, or white space alone, passes the checks and decodes to an empty string.
    if (clean.size() % 4 != 0) throw std::invalid_argument("Base64: length is not a multiple of 4");

    // Only "=" at the end is counted. One further in is not in the alphabet, so the lookup below
    // throws for it.
    std::size_t padding = 0;
    while (padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) throw std::invalid_argument("Base64: more than two padding characters");

    const std::size_t data = clean.size() - padding;
    // Six bits per character, rounded down: "TQ==" has 2 data characters, so 12 / 8 = 1 byte.
    std::string out(data * 6 / 8, '\0');
    std::size_t o = 0;
    auto value = [&](std::size_t k) {
        const int v = kValues[static_cast<unsigned char>(clean[k])];
        if (v < 0) throw std::invalid_argument("Base64: character outside the alphabet");
        return static_cast<unsigned>(v);
    };
    std::size_t k = 0;
    for (; k + 4 <= data; k += 4) {
        const unsigned v = (value(k) << 18) | (value(k + 1) << 12) | (value(k + 2) << 6) | value(k + 3);
        // The cast keeps the low eight bits, so each shift picks out one byte of the 24.
        out[o++] = static_cast<char>(v >> 16);
        out[o++] = static_cast<char>(v >> 8);
        out[o++] = static_cast<char>(v);
    }
    // The last group without its padding: 2 characters give one byte, 3 give two (unused low bits are
    // ignored).
    const std::size_t rest = data - k;
    if (rest == 1) throw std::invalid_argument("Base64: a lone character in the last group");
    if (rest >= 2) {
        unsigned v = (value(k) << 18) | (value(k + 1) << 12);
        if (rest == 3) v |= value(k + 2) << 6;
        out[o++] = static_cast<char>(v >> 16);
        if (rest == 3) out[o++] = static_cast<char>(v >> 8);
    }
    out.resize(o);
    return out;
}

std::string StringCategory::ToValidUtf8(std::string_view bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Length of the sequence and the allowed range of its second byte (the rest are 80..BF).
        std::size_t length = 0;
        // The narrowed ranges shut out overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4). Leads that match no case, such as a stray 80, C0 or
        // F5, keep length 0 and are replaced.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead == 0xE0)
            length = 3, low = 0xA0;
        else if (lead >= 0xE1 && lead <= 0xEC)
            length = 3;
        else if (lead == 0xED)
            length = 3, high = 0x9F;
        else if (lead >= 0xEE && lead <= 0xEF)
            length = 3;
        else if (lead == 0xF0)
            length = 4, low = 0x90;
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = 4;
        else if (lead == 0xF4)
            length = 4, high = 0x8F;
        // Starting at 1 means that even a bad lead byte is consumed, so the outer loop always
        // moves on.
        std::size_t valid = 1; // bytes of the sequence that check out so far
        if (length != 0) {
            while (valid < length && i + valid < n) {
                const unsigned char b = at(i + valid);
                const bool ok = valid == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
                if (!ok) break;
                ++valid;
            }
        }
        if (length != 0 && valid == length)
            out.append(bytes.substr(i, length));
        else
            out.append(kReplacement);
        // Skips only the bytes that checked out, so the byte that broke a sequence is read again
        // as a new lead: E2 82 41 gives one U+FFFD and then "A".
        i += valid;
    }
    return out;
}

} // namespace QM
