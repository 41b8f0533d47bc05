/*
 * Decodes in steps ordered from cheap to costly: start marker, data length, header, dimensions,
 * and only then pixel memory and the decoding itself. One TurboJPEG handle serves both the header
 * read and the decoding, and is released on every way out. A failure at any step fills the
 * optional error text and returns no texture, so partly decoded pixels never reach the caller.
 */
#include "engine/io/Jpeg.h"

#include <turbojpeg.h>

#include <climits>
#include <memory>
#include <new>

namespace engine {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using DecompressHandle = std::unique_ptr<void, HandleCloser>;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

} // namespace

bool Jpeg::LooksLikeJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::optional<Texture> Jpeg::Decode(std::string_view bytes, int maxDimension, std::string* error) {
    if (!LooksLikeJpeg(bytes)) {
        SetError(error, "not a JPEG image");
        return std::nullopt;
    }
    // TurboJPEG takes the length as unsigned long, which is 32 bits on some 64-bit platforms;
    // without this test the cast below could cut the length silently.
    if (bytes.size() > ULONG_MAX) {
        SetError(error, "JPEG data too large");
        return std::nullopt;
    }
    DecompressHandle handle(tjInitDecompress());
    if (!handle) {
        SetError(error, "out of memory");
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) {
        SetError(error, std::string("corrupt JPEG: ") + tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
        SetError(error, "corrupt JPEG: empty image");
        return std::nullopt;
    }
    if (maxDimension > 0 && (width > maxDimension || height > maxDimension)) {
        SetError(error, "image too large: " + std::to_string(width) + "x" + std::to_string(height) +
                            " exceeds the limit of " + std::to_string(maxDimension) + " pixels");
        return std::nullopt;
    }
    // Widened before multiplying, since the product can overflow int. The limit is 67,108,864
    // pixels at 4 bytes each: 8192x8192 just passes, 8193x8192 fails.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxDecodedBytes / 4) {
        SetError(error, "image too large: " + std::to_string(width) + "x" + std::to_string(height));
        return std::nullopt;
    }

    try {
        Texture texture;
        texture.width = width;
        texture.height = height;
        texture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        // Warnings end the decoding too: libjpeg reports truncated and damaged data only as warnings.
        const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
        // Pitch 0 means rows without padding, width * 4 bytes each, which is exactly what the
        // buffer was sized for.
        if (tjDecompress2(handle.get(), data, size, texture.rgba.data(), width, 0, height, TJPF_RGBA,
                          flags) != 0) {
            SetError(error, std::string("corrupt JPEG: ") + tjGetErrorStr2(handle.get()));
            return std::nullopt;
        }
        return texture;
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
    }
    return std::nullopt;
}

} // namespace engine
