#pragma once
// The server's side of the game bodies' cipher and signature: AES-CBC with PKCS#7 padding, carried as
// standard Base64 text (RFC 4648, "=" padding), and the MD5 digest written as 32 lower-case hex digits.
// Keys and IVs are texts whose bytes are the key material (16, 24 or 32 bytes of key, 16 of IV).
// Pure functions; every call makes its own cipher context.
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class WireCipher {
  public:
    // Base64 of the cipher text; nullopt when the key or IV has a length the cipher does not take.
    static std::optional<std::string> Encrypt(std::string_view plain, std::string_view key,
                                              std::string_view iv);
    // The plain bytes; nullopt when `base64` is not strict Base64, the key or IV length is wrong, or the
    // padding does not check out.
    static std::optional<std::string> Decrypt(std::string_view base64, std::string_view key,
                                              std::string_view iv);

    // MD5 of the bytes as 32 lower-case hex digits (also for no bytes).
    static std::string Md5Hex(std::string_view bytes);

    static std::string Base64Encode(std::string_view bytes);
    // Strict: the standard alphabet only, length a multiple of 4, at most two "=" and only at the end.
    static std::optional<std::string> Base64Decode(std::string_view text);
};

} // namespace devserver
