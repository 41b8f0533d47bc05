#pragma once
// The AES body cipher of the game-reward client: AES-CBC with PKCS#7 padding, Base64 on the wire.
//
// The key is the UTF-8 bytes of `password` (16, 24 or 32 bytes: AES-128, -192 or -256), the IV the UTF-8
// bytes of `iv` (16 bytes). Errors are thrown, never logged: std::invalid_argument for a key or IV of
// another length or a cipher text that is not Base64, std::runtime_error when the deciphered padding does
// not check out (wrong key, tampered or truncated text).
// Pure functions: every call makes its own cipher context, so calls from any thread are independent.
#include <string>
#include <string_view>

namespace QM {

class AESUtil {
  public:
    AESUtil() = delete;

    // Base64 of the cipher text of the UTF-8 bytes of `text`.
    static std::string Encrypt(std::string_view text, std::string_view password, std::string_view iv);
    // The plain text of a Base64 cipher text; byte sequences that are not UTF-8 come back as U+FFFD.
    static std::string Decrypt(std::string_view text, std::string_view password, std::string_view iv);
};

} // namespace QM
