#pragma once
// Text helpers of the server protocol: the MD5 signature of request bodies, the Base64 shape test that
// decides whether a reply is enciphered, Base64 itself and its URL-safe form.
//
// Base64 is the standard alphabet with "=" padding. Decoding is strict: ASCII white space (space, tab,
// CR, LF, FF, VT) anywhere is skipped, every other character must belong to the alphabet, the length
// without white space must be a multiple of 4 and at most two "=" may end it; anything else throws
// std::invalid_argument. Unused low bits of the last character are ignored.
// Pure functions: no state, safe from any thread.
#include <string>
#include <string_view>

namespace QM {

class StringCategory {
  public:
    StringCategory() = delete;

    // MD5 of the UTF-8 bytes of `source` as 32 lower-case hex digits; an empty `source` is returned as
    // it is (empty), not digested.
    static std::string MD5(std::string_view source);

    // Whether `s`, without leading and trailing white space, has the shape of Base64 text: a length that
    // is a multiple of 4, alphabet characters followed by at most three "=". Empty text is false. The
    // text is not decoded, so a plain four-letter word passes.
    static bool IsBase64String(std::string_view s);

    // The base64url form of a Base64 text: decoded and encoded again (normalising it), trailing "="
    // removed, "+" -> "-" and "/" -> "_". Throws std::invalid_argument when `toEncodeAsBytes` is not
    // valid Base64.
    static std::string URLSafe(std::string_view toEncodeAsBytes);

    // Standard Base64 of arbitrary bytes.
    static std::string ToBase64(std::string_view bytes);
    // The bytes of a Base64 text (strict, see above); throws std::invalid_argument.
    static std::string FromBase64(std::string_view text);

    // `bytes` read as UTF-8 text: every ill-formed sequence (its longest valid start, or a single stray
    // byte) becomes U+FFFD; well-formed text comes back unchanged.
    static std::string ToValidUtf8(std::string_view bytes);
};

} // namespace QM
