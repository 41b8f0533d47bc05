#include "framework/data/StringUtil.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace KDL {

std::string StringUtil::MD5(std::string_view source) {
    if (source.empty()) return std::string();
    return Md5Digest(source);
}

std::string StringUtil::Md5Digest(std::string_view data) {
    // Fetched once: an implicit fetch per digest costs about as much as digesting a request body.
    // Fetched digests are immutable and shared by all threads.
    static const EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md5 || EVP_Digest(data.data(), data.size(), digest, &length, md5, nullptr) != 1 || length != 16)
        throw std::runtime_error("MD5: digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

} // namespace KDL
