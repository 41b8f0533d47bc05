#pragma once
// Text digests.
#include <string>
#include <string_view>

namespace KDL {

class StringUtil {
  public:
    StringUtil() = delete;

    // MD5 of the UTF-8 bytes of `source` as 32 lower-case hexadecimal digits; an empty `source` is
    // returned unchanged (empty), not digested.
    static std::string MD5(std::string_view source);
    // MD5 of the bytes of `data` as 32 lower-case hexadecimal digits, also for empty `data`.
    static std::string Md5Digest(std::string_view data);
};

} // namespace KDL
