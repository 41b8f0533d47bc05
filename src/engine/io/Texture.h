#pragma once
// A decoded picture in memory: 8-bit RGBA pixels, rows from the top, no padding between rows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes: R, G, B, A per pixel

    // Positive size and exactly the bytes that size needs.
    bool IsValid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    // The four bytes of pixel (x, y), y counted from the top row. No bounds check.
    const std::uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
};

} // namespace engine
