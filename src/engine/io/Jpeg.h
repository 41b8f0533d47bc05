#pragma once
// JPEG decoding through libjpeg-turbo's TurboJPEG interface, for downloaded pictures (servers send
// avatars as JPEG).
//
// Decode returns 8-bit RGBA (alpha 255) for baseline and progressive JPEGs in grey, YCbCr or RGB. It
// never trusts the data: the size is read from the header and checked against the caller's cap and the
// absolute cap below before any pixel memory is reserved. Corrupt data fails, and so does data that
// decodes only with warnings (a truncated or damaged file), so that a damaged picture is never taken
// for a good one. Progressive files with an absurd number of scans are refused.
#include "engine/io/Texture.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Jpeg {
  public:
    // Absolute cap on the decoded size, whatever maxDimension says.
    static constexpr std::size_t kMaxDecodedBytes = std::size_t{256} << 20;

    // True when `bytes` begin like a JPEG file (the start-of-image marker).
    static bool LooksLikeJpeg(std::string_view bytes);

    // maxDimension caps width and height (0 = only the absolute cap). On failure `error` (when given)
    // receives the reason.
    static std::optional<Texture> Decode(std::string_view bytes, int maxDimension,
                                         std::string* error = nullptr);
};

} // namespace engine
