/*
 * Turns text into Base64 of hex of DES-ECB cipher text and back, and passes MD5 requests on to
 * StringUtil. Encrypt runs AsciiKey, Run, hex writing and Base64 in that order, and Decrypt undoes
 * the steps with FromHex in between. One LegacyDes object, built by the first call that reaches
 * Run's cipher lookup, owns the library context, the providers and the cipher that later calls
 * share. The cipher context, which holds the key, belongs to a single Run.
 */
#include "sdk/net/crypto/DESUtil.h"

#include "framework/data/StringUtil.h"

#include "sdk/net/crypto/StringCategory.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

namespace QM {

namespace {

// The DES-ECB cipher fetched from a library context of our own with the legacy and default providers
// loaded, so the process-wide default context is left as it is.
class LegacyDes {
  public:
    // Each step needs the one before it: the providers load into ctx_, and the fetch searches the
    // providers loaded there. A failing step has to go through Fail, because the destructor does
    // not run for an object whose constructor throws.
    LegacyDes() {
        ctx_ = OSSL_LIB_CTX_new();
        if (ctx_ == nullptr) Fail("cannot create a crypto library context");
        legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
        if (legacy_ == nullptr) Fail("the crypto library's legacy provider cannot be loaded");
        // Loading a provider explicitly turns off OpenSSL's automatic loading of the default one
        // in that context, so it is loaded by name too.
        default_ = OSSL_PROVIDER_load(ctx_, "default");
        if (default_ == nullptr) Fail("the crypto library's default provider cannot be loaded");
        cipher_ = EVP_CIPHER_fetch(ctx_, "DES-ECB", nullptr);
        if (cipher_ == nullptr) Fail("the DES-ECB cipher is not available");
    }
    ~LegacyDes() { Release(); }
    LegacyDes(const LegacyDes&) = delete;
    LegacyDes& operator=(const LegacyDes&) = delete;

    const EVP_CIPHER* Cipher() const { return cipher_; }

  private:
    [[noreturn]] void Fail(const char* what) {
        // Releasing comes first so that errors queued by the release itself are cleared as well.
        Release();
        ERR_clear_error();
        throw std::runtime_error(std::string("DES: ") + what);
    }
    // Frees in reverse order of acquisition, as the cipher and providers live inside the context.
    // It also works on a half-built object, where the members not yet set are null, and resetting
    // them makes a second call harmless.
    void Release() {
        EVP_CIPHER_free(cipher_);
        if (default_ != nullptr) OSSL_PROVIDER_unload(default_);
        if (legacy_ != nullptr) OSSL_PROVIDER_unload(legacy_);
        OSSL_LIB_CTX_free(ctx_);
        cipher_ = nullptr;
        default_ = legacy_ = nullptr;
        ctx_ = nullptr;
    }

    OSSL_LIB_CTX* ctx_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
};

// Loaded on first use; a failed load throws and is tried again by the next call.
const EVP_CIPHER* DesCipher() {
    // The cipher handed out belongs to this object, so callers must not free it.
    static const LegacyDes des;
    return des.Cipher();
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The ASCII bytes of a key text: one "?" per UTF-16 unit of every character outside ASCII.
std::string AsciiKey(std::string_view sKey) {
    // Repairing the text first guarantees that each lead byte is followed by its continuation
    // bytes, which match no branch below and add nothing. For example C3 A9 gives one "?", F0 9F
    // 98 80 gives two, and a stray byte becomes U+FFFD and so one "?".
    const std::string text = StringCategory::ToValidUtf8(sKey);
    std::string key;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            key.push_back(ch);
        else if (b >= 0xF0)
            key.append("??");
        else if (b >= 0xC0)
            key.push_back('?');
    }
    // The count is taken after replacement, so six ASCII letters and one four-byte character pass.
    // DES reads 8 bytes from a bare pointer, so Run relies on this check.
    if (key.size() != 8)
        throw std::invalid_argument("DES: the key must be 8 characters, got " + std::to_string(key.size()));
    return key;
}

std::string Run(bool encrypt, std::string_view input, const std::string& key) {
    if (input.size() > static_cast<std::size_t>(INT_MAX - 16))
        throw std::invalid_argument("DES: input too large");
    const EVP_CIPHER* cipher = DesCipher();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("DES: cannot create a cipher context");
    // ECB uses no IV, hence the null pointer in its place.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, encrypt ? 1 : 0) != 1) {
        ERR_clear_error();
        throw std::runtime_error("DES: cannot initialise the cipher");
    }
    // Padding adds 1 to 8 bytes: 5 bytes become 8, and 8 become 16, which fills the buffer
    // exactly.
    std::string out(input.size() + 8, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1) {
        ERR_clear_error();
        throw std::runtime_error("DES: cipher update failed");
    }
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) {
        ERR_clear_error();
        if (encrypt) throw std::runtime_error("DES: cipher final step failed");
        throw std::runtime_error("DES: the cipher text does not decrypt (bad padding or incomplete block)");
    }
    // Cuts the buffer to the bytes really produced; after deciphering, the padding is gone from
    // the count.
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a hex text read as consecutive digit pairs: half its length in UTF-16 units, rounded
// down, so an odd last character is ignored.
std::string FromHex(const std::string& text) {
    // Counts UTF-16 units from the UTF-8 bytes: continuation bytes count nothing and a four-byte
    // lead counts two. With "4a4bX" there are 5 units, so 2 pairs are read and the X is never
    // looked at.
    std::size_t units = 0;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    const std::size_t pairs = units / 2;
    std::string out;
    out.reserve(pairs);
    // Every digit before position k is ASCII, so byte and unit positions agree up to k.
    for (std::size_t k = 0; k < pairs; ++k) {
        const int high = 2 * k < text.size() ? HexValue(text[2 * k]) : -1;
        const int low = 2 * k + 1 < text.size() ? HexValue(text[2 * k + 1]) : -1;
        if (high < 0 || low < 0) throw std::invalid_argument("DES: the cipher text holds a non-hex digit");
        // The first digit is the high half: "4a" gives 4 * 16 + 10 = 74.
        out.push_back(static_cast<char>((high << 4) | low));
    }
    return out;
}

} // namespace

std::string DESUtil::Md5Hex(std::string_view data) { return KDL::StringUtil::Md5Digest(data); }

std::string DESUtil::Encrypt(std::string_view pToEncrypt, std::string_view sKey) {
    // Empty text still produces one block of padding: 8 cipher bytes, 16 hex digits, 24 Base64
    // characters.
    const std::string cipherText = Run(true, pToEncrypt, AsciiKey(sKey));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(cipherText.size() * 2);
    for (char ch : cipherText) {
        // A plain char may be negative, which would index outside kHex; as unsigned, A7 gives "a"
        // and then "7".
        const auto b = static_cast<unsigned char>(ch);
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 0x0F]);
    }
    return StringCategory::ToBase64(hex);
}

std::string DESUtil::Decrypt(std::string_view code, std::string_view sKey) {
    // The key is converted before the text is decoded, so a bad key is reported ahead of bad
    // Base64.
    const std::string key = AsciiKey(sKey);
    // FromHex counts units by lead bytes and therefore needs well-formed UTF-8.
    const std::string hex = StringCategory::ToValidUtf8(StringCategory::FromBase64(code));
    return StringCategory::ToValidUtf8(Run(false, FromHex(hex), key));
}

} // namespace QM
