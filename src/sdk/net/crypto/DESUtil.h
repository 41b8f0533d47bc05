#pragma once
// The body cipher and digest of the strategy client.
//
// Encrypt: DES-ECB with PKCS#7 padding over the UTF-8 bytes of the text, each cipher byte written as two
// lower-case hex digits, and that hex text Base64-encoded (so Base64 of ASCII hex). Decrypt reverses it:
// Base64-decode, read the hex pairs (half the text length, rounded down, in characters; upper-case digits
// are read too), decipher, UTF-8 decode (byte sequences that are not UTF-8 come back as U+FFFD).
// The key is the ASCII form of `sKey`: each character outside ASCII becomes "?" (one per UTF-16 unit, so a
// character beyond U+FFFF gives two); it must come to 8 bytes.
// Errors are thrown, never logged: std::invalid_argument for a key of another length, a text that is not
// Base64 or a hex text with a non-hex digit; std::runtime_error when the deciphered padding does not check
// out, or when the DES cipher cannot be loaded from the crypto library.
// DES lives in the crypto library's legacy provider; it is loaded once, into a library context of this
// class's own, on first use (thread-safe). Every call makes its own cipher context.
#include <string>
#include <string_view>

namespace QM {

class DESUtil {
  public:
    DESUtil() = delete;

    // MD5 of the UTF-8 bytes of `data` as 32 lower-case hex digits, also for empty `data`.
    static std::string Md5Hex(std::string_view data);
    static std::string Encrypt(std::string_view pToEncrypt, std::string_view sKey);
    static std::string Decrypt(std::string_view code, std::string_view sKey);
};

} // namespace QM
