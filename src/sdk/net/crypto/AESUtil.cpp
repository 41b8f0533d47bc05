/*
 * Turns text into Base64 of AES-CBC cipher text and back, through OpenSSL's EVP interface. Both
 * public methods go through Run, which lets CipherFor choose the cipher from the key length, makes
 * a context for that one call and then performs init, update and final in that order. OpenSSL
 * failures clear the thread's error queue and leave as std::runtime_error. Calls share nothing but
 * the fetched cipher objects, which are kept for the life of the process.
 */
#include "sdk/net/crypto/AESUtil.h"

#include "sdk/net/crypto/StringCategory.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

namespace QM {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The cipher implementations, fetched from the default provider once: an implicit fetch on every
// initialisation costs more than enciphering a request body. Fetched ciphers are immutable and may be
// shared by all threads.
const EVP_CIPHER* Fetched(const char* name) {
    const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (!cipher) {
        ERR_clear_error();
        throw std::runtime_error(std::string("AES: cipher not available: ") + name);
    }
    return cipher;
}

const EVP_CIPHER* CipherFor(std::string_view password, std::string_view iv) {
    // OpenSSL gets the key and IV as bare pointers without lengths, so a view shorter than the
    // cipher expects would be read past its end. This check and the switch below rule that out.
    if (iv.size() != 16)
        throw std::invalid_argument("AES: the IV must be 16 bytes, got " + std::to_string(iv.size()));
    switch (password.size()) {
    case 16: {
        // The static is set on the first call with this key length. If Fetched throws, it stays
        // unset and the next such call tries again.
        static const EVP_CIPHER* const aes128 = Fetched("AES-128-CBC");
        return aes128;
    }
    case 24: {
        static const EVP_CIPHER* const aes192 = Fetched("AES-192-CBC");
        return aes192;
    }
    case 32: {
        static const EVP_CIPHER* const aes256 = Fetched("AES-256-CBC");
        return aes256;
    }
    default:
        throw std::invalid_argument("AES: the key must be 16, 24 or 32 bytes, got " +
                                    std::to_string(password.size()));
    }
}

[[noreturn]] void Fail(const char* what) {
    ERR_clear_error(); // leave no stale entries on this thread's error queue
    throw std::runtime_error(std::string("AES: ") + what);
}

// Runs one whole CBC pass with PKCS#7 padding. `encrypt` selects the direction.
std::string Run(bool encrypt, std::string_view input, std::string_view password, std::string_view iv) {
    const EVP_CIPHER* cipher = CipherFor(password, iv);
    // EVP counts lengths in int. The margin keeps the input plus its padding below INT_MAX.
    if (input.size() > static_cast<std::size_t>(INT_MAX - 32))
        throw std::invalid_argument("AES: input too large");
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) Fail("cannot create a cipher context");
    const auto* key = reinterpret_cast<const unsigned char*>(password.data());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, ivBytes, encrypt ? 1 : 0) != 1)
        Fail("cannot initialise the cipher");

    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes become 32 in a buffer of
    // 36, and 16 bytes become 32 in a buffer of exactly 32.
    std::string out(input.size() + 16, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        Fail("cipher update failed");
    int last = 0;
    // The final step must write behind what the update wrote. When deciphering, the update holds
    // back the last block, and this call checks its padding and drops it.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) {
        Fail(encrypt ? "cipher final step failed"
                     : "the cipher text does not decrypt (bad padding or incomplete block)");
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

} // namespace

std::string AESUtil::Encrypt(std::string_view text, std::string_view password, std::string_view iv) {
    return StringCategory::ToBase64(Run(true, text, password, iv));
}

std::string AESUtil::Decrypt(std::string_view text, std::string_view password, std::string_view iv) {
    // The result is discarded because Run chooses the cipher again. Without this call FromBase64,
    // evaluated as an argument of Run, would throw first.
    CipherFor(password, iv); // key and IV errors come before Base64 errors
    return StringCategory::ToValidUtf8(Run(false, StringCategory::FromBase64(text), password, iv));
}

} // namespace QM
