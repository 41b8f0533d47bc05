#pragma once
// Decodes a downloaded picture into a texture, as a phone's texture download does: PNG (engine::Png)
// and JPEG (engine::Jpeg), told apart by their first bytes. Anything else fails.
#include "engine/io/Texture.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ImageDecoder {
  public:
    // maxDimension caps width and height (0 = only the decoders' absolute caps). On failure `error`
    // (when given) receives the reason.
    static std::optional<Texture> Decode(std::string_view bytes, int maxDimension,
                                         std::string* error = nullptr);
};

} // namespace engine
