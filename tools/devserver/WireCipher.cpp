/*
 * Turns plain bytes into Base64 cipher text and back through OpenSSL's EVP interface. Encrypt runs
 * the cipher and then encodes; Decrypt decodes first and then runs the same helper in the other
 * direction, so both share one set of key and IV checks. A failed cipher step or malformed Base64
 * comes back as nullopt, with no partial output.
 */
#include "devserver/WireCipher.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace devserver {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'a' gives 26, '+' gives 62. '=' gives -1, which makes padding in the
// middle of a text an error.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs the whole input through AES-CBC in one direction; nullopt on any failure.
std::optional<std::string> Run(bool encrypt, std::string_view input, std::string_view key,
                               std::string_view iv) {
    const EVP_CIPHER* cipher = CipherFor(key.size());
    // OpenSSL gets only pointers to the key and IV and reads as many bytes as the cipher needs, so
    // both lengths must be checked before the call.
    if (!cipher || iv.size() != 16) return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) return std::nullopt;
    // Padding adds 1 to 16 bytes: 16 bytes of plain text become 32 of cipher text, which fit the
    // 48 provided here.
    std::string out(input.size() + 32, '\0');
    int written = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // When encrypting, this writes the last padded block behind the earlier output; when
    // decrypting, it checks and strips the padding, and fails for input that is not whole blocks.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

} // namespace

std::optional<std::string> WireCipher::Encrypt(std::string_view plain, std::string_view key,
                                               std::string_view iv) {
    auto cipherText = Run(true, plain, key, iv);
    if (!cipherText) return std::nullopt;
    return Base64Encode(*cipherText);
}

std::optional<std::string> WireCipher::Decrypt(std::string_view base64, std::string_view key,
                                               std::string_view iv) {
    auto bytes = Base64Decode(base64);
    // Padded cipher text has at least one block, so empty input cannot be valid.
    if (!bytes || bytes->empty()) return std::nullopt;
    return Run(false, *bytes, key, iv);
}

std::string WireCipher::Md5Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xf]);
    }
    return hex;
}

std::string WireCipher::Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts keep bytes from 0x80 up from being sign-extended over their neighbours. "Man"
        // gives 0x4D616E, which splits into 19, 22, 5 and 46, so "TWFu".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    }
    if (std::size_t left = bytes.size() - i; left > 0) {
        // One or two bytes are left; the missing low bits are zero. "M" gives 0x4D0000, so the
        // digits 19 and 16 and two pads: "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> WireCipher::Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // At most two are counted; a third "=" stays in the text and is refused by Sextet.
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        int s = Sextet(text[i]);
        if (s < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(s);
        bits += 6;
        // A byte is taken as soon as 8 bits are waiting. "TQ==" brings 12 bits with the value
        // 1232; shifted right by 4 that is 77, "M", and the 4 bits left over are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

} // namespace devserver
