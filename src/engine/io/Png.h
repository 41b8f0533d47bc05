#pragma once
// PNG decoding and encoding through libpng, for downloaded images and the image cache.
//
// Decode accepts every PNG colour type and bit depth (palette, grey, grey + alpha, RGB, RGBA; 1 to 16
// bits; interlaced or not; tRNS transparency) and returns 8-bit RGBA. It never trusts the data: corrupt
// or truncated input, a width or height over the caller's cap, or a picture larger than the absolute
// cap below fail with an error text and no texture, before any pixel memory is reserved.
#include "engine/io/Texture.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Png {
  public:
    // Absolute cap on the decoded size, whatever maxDimension says.
    static constexpr std::size_t kMaxDecodedBytes = std::size_t{256} << 20;

    // maxDimension caps width and height (0 = only the absolute cap). On failure `error` (when given)
    // receives the reason.
    static std::optional<Texture> Decode(std::string_view bytes, int maxDimension,
                                         std::string* error = nullptr);

    // The texture as an RGBA PNG file; empty (with the reason in `error`) when the texture is not valid.
    static std::string Encode(const Texture& texture, std::string* error = nullptr);
};

} // namespace engine
