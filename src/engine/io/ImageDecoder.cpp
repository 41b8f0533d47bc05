/*
 * The choice of decoder rests on the leading bytes alone, never on a file name or declared type;
 * limits and failure texts are then the chosen decoder's own.
 */
#include "engine/io/ImageDecoder.h"

#include "engine/io/Jpeg.h"
#include "engine/io/Png.h"

namespace engine {

namespace {

bool LooksLikePng(std::string_view bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

} // namespace

std::optional<Texture> ImageDecoder::Decode(std::string_view bytes, int maxDimension, std::string* error) {
    if (LooksLikePng(bytes)) return Png::Decode(bytes, maxDimension, error);
    if (Jpeg::LooksLikeJpeg(bytes)) return Jpeg::Decode(bytes, maxDimension, error);
    if (error) *error = "not a PNG or JPEG image";
    return std::nullopt;
}

} // namespace engine
