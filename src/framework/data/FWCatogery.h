#pragma once
// Text packing (for the built-in game configuration) and compact number formatting with integer units.
#include <string>
#include <string_view>

namespace Fernwood::Engine {

class FWCatogery {
  public:
    FWCatogery() = delete;

    // Packs a text: UTF-16LE bytes (no byte-order mark), one gzip stream, standard Base64 with padding
    // and no line breaks. Invalid UTF-8 in `s` is packed as U+FFFD.
    static std::string Compress(std::string_view s);
    // The reverse of Compress. Throws std::invalid_argument when `s` is not Base64 (ASCII blanks are
    // skipped, as the packers of other platforms may wrap lines) or its bytes are not a complete gzip
    // stream (several members are joined). A lone UTF-16 surrogate or an odd last byte reads as U+FFFD.
    static std::string Decompress(std::string_view s);

    // Integer-digit units: 999.5 -> "999", 1234 -> "1K", 1234567 -> "1M", 1234567890 -> "1B".
    // Works on the digits of the text before its first "."; expects a plain decimal number.
    static std::string NumberToUnit(const std::string& value);
    // The part before the first ".", a ".", and the first `lenth` characters (negative counts as 0) of
    // the part between the first and a second "."; `value` unchanged when that part is missing or empty.
    static std::string CombineFloat(const std::string& value, int lenth);
    // Drops trailing "0" and "." characters while the text contains a ".".
    static std::string NumberTrim(std::string s);
};

} // namespace Fernwood::Engine
