/*
 * Decodes JPEG fixtures from disk and pictures built in memory, then checks pixels, sizes and
 * error texts. JPEG pixels are compared with a tolerance, while the PNG round trip demands equal
 * bytes because that format loses nothing. Bad image data must come back as an empty optional,
 * with a reason wherever the caller passes an error string. The last test cuts sprites out of a
 * shared texture and expects null for a bad part. The tests share no state, so their order doesn't
 * matter.
 */
#include "engine/io/Jpeg.h"
#include "engine/io/ImageDecoder.h"
#include "engine/io/Png.h"
#include "engine/io/Sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace engine;

namespace {

// A file that can't be opened yields an empty string and a recorded failure. EXPECT doesn't leave
// the function, so the caller still goes on with the empty bytes.
std::string ReadFixture(const std::string& name) {
    // Binary mode keeps platforms that translate line endings from altering the image bytes.
    std::ifstream in(std::string(LC_TEST_DATA_DIR) + "/jpeg/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << name;
    return bytes.str();
}

// JPEG is lossy: a channel may be a few steps off.
void ExpectColour(const Texture& t, int x, int y, std::array<int, 4> rgba) {
    const std::uint8_t* p = t.Pixel(x, y);
    // The subtraction runs in int, so a channel below its expected value gives a negative
    // difference instead of wrapping. Against 255, a value of 251 passes and 250 fails.
    for (int c = 0; c < 4; ++c)
        EXPECT_LE(std::abs(p[c] - rgba[static_cast<std::size_t>(c)]), 4)
            << "pixel " << x << "," << y << " channel " << c << " is " << int(p[c]);
}

// The sample points keep clear of the borders at x = 8 and y = 4, where lossy coding mixes
// neighbouring colours. Red at y = 1 and blue at y = 6 would trade places if rows came out bottom
// first.
TEST(Jpeg, BaselineProgressiveAndGreyDecodeToRgba8TopRowFirst) {
    // The quadrant pictures: red top left, green top right, blue bottom left, white bottom right.
    for (const char* name : {"quadrants_16x8.jpg", "quadrants_progressive_16x8.jpg"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto t = Jpeg::Decode(ReadFixture(name), 2048, &error);
        // ASSERT leaves the test here, because the lines below dereference the optional.
        ASSERT_TRUE(t.has_value()) << error;
        ASSERT_TRUE(t->IsValid());
        EXPECT_EQ(t->width, 16);
        EXPECT_EQ(t->height, 8);
        ExpectColour(*t, 2, 1, {255, 0, 0, 255});
        ExpectColour(*t, 13, 1, {0, 255, 0, 255});
        ExpectColour(*t, 2, 6, {0, 0, 255, 255});
        ExpectColour(*t, 13, 6, {255, 255, 255, 255});
    }
    std::string error;
    // The single grey channel has to be spread over red, green and blue, with alpha filled in as
    // 255. Neither 10 nor 6 is a multiple of the 8 pixel JPEG block, so the decoder must also drop
    // padding.
    auto grey = Jpeg::Decode(ReadFixture("grey_10x6.jpg"), 0, &error);
    ASSERT_TRUE(grey.has_value()) << error;
    EXPECT_EQ(grey->width, 10);
    EXPECT_EQ(grey->height, 6);
    ExpectColour(*grey, 9, 5, {128, 128, 128, 255});
}

TEST(Jpeg, DimensionCapAllowsTheLimitAndRefusesOnePixelMore) {
    std::string error;
    auto atLimit = Jpeg::Decode(ReadFixture("wide_2048x8.jpg"), 2048, &error);
    ASSERT_TRUE(atLimit.has_value()) << error;
    EXPECT_EQ(atLimit->width, 2048);

    auto over = Jpeg::Decode(ReadFixture("wide_2049x8.jpg"), 2048, &error);
    EXPECT_FALSE(over.has_value());
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    // The file just refused decodes without a caller's cap, which shows that its width caused the
    // refusal and not a fault in its data.
    EXPECT_TRUE(Jpeg::Decode(ReadFixture("wide_2049x8.jpg"), 0).has_value())
        << "0 leaves only the absolute cap";
}

TEST(Jpeg, DamagedDataFailsWithAReasonAndNeverCrashes) {
    const std::string good = ReadFixture("quadrants_16x8.jpg");
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    // Inverts every seventh byte from the middle on. The last two bytes, where a JPEG has its end
    // marker, stay as they are, so the file still looks complete.
    for (std::size_t i = good.size() / 2; i < good.size() - 2; i += 7)
        flipped[i] = static_cast<char>(~flipped[i]);
    // The byte literals contain no zero byte, so turning them into std::string keeps their full
    // length.
    const Case cases[] = {
        {"empty", ""},
        {"a PNG", "\x89PNG\r\n\x1a\n"},
        {"start marker only", "\xFF\xD8\xFF"},
        {"header cut off", good.substr(0, 40)},
        {"scan cut in half", good.substr(0, good.size() / 2)},
        {"scan damaged", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so a reason left by an earlier one can't satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(Jpeg::Decode(c.bytes, 2048, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
    // Every prefix: failure or a valid texture, never a crash or a sanitizer report.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // A cut close to the end may still give a picture, so success is accepted here as long as
        // the texture is valid.
        auto t = Jpeg::Decode(good.substr(0, n), 2048);
        if (t) {
            EXPECT_TRUE(t->IsValid());
        }
    }
}

TEST(ImageDecoder, TellsPngFromJpegByTheirFirstBytesAndRefusesTheRest) {
    Texture red;
    red.width = 3;
    red.height = 2;
    // Alpha 200 makes the exact comparison below sensitive to lost or premultiplied alpha:
    // premultiplying would turn red 255 into 200.
    for (int i = 0; i < 6; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 200});
    const std::string png = Png::Encode(red);

    std::string error;
    auto fromPng = ImageDecoder::Decode(png, 2048, &error);
    ASSERT_TRUE(fromPng.has_value()) << error;
    EXPECT_EQ(fromPng->rgba, red.rgba);

    auto fromJpeg = ImageDecoder::Decode(ReadFixture("quadrants_16x8.jpg"), 2048, &error);
    ASSERT_TRUE(fromJpeg.has_value()) << error;
    EXPECT_EQ(fromJpeg->width, 16);

    EXPECT_FALSE(ImageDecoder::Decode(ReadFixture("wide_2049x8.jpg"), 2048).has_value())
        << "the cap reaches JPEG";
    // The empty string has fewer bytes than either signature, yet must give the same message as a
    // wrong one.
    for (std::string other : {std::string(), std::string("GIF89a....."), std::string("{\"code\":0}"),
                              std::string("<html>not found</html>")}) {
        error.clear();
        EXPECT_FALSE(ImageDecoder::Decode(other, 2048, &error).has_value()) << other;
        EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos) << error;
    }
}

TEST(SpriteFromTexture, CoversTheGivenPartOrIsNullForABadOne) {
    auto texture = std::make_shared<Texture>();
    texture->width = 8;
    texture->height = 4;
    texture->rgba.assign(8 * 4 * 4, 255);

    // The rect is x, y, width and height. 2 + 6 = 8 and 1 + 3 = 4 end exactly on the texture's
    // edges, which is still allowed.
    auto sprite = Sprite::FromTexture(texture, {2, 1, 6, 3}, {0, 0});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->size.x, 6);
    EXPECT_EQ(sprite->size.y, 3);
    EXPECT_EQ(sprite->pivot.x, 0);
    // The call passes neither a scale nor a path, so 100 and the empty path are defaults.
    EXPECT_EQ(sprite->pixelsPerUnit, 100);
    EXPECT_TRUE(sprite->path.empty());

    // A deep copy, so that removing a byte leaves the first texture valid for the cases that need
    // it.
    auto broken = std::make_shared<Texture>(*texture);
    broken->rgba.pop_back();
    struct Case {
        const char* name;
        std::shared_ptr<const Texture> texture;
        Rect rect;
    };
    // The last two rects stick out by one pixel: 7 + 2 = 9 against a width of 8, and 3 + 2 = 5
    // against a height of 4.
    const Case cases[] = {
        {"no texture", nullptr, {0, 0, 1, 1}},
        {"invalid texture", broken, {0, 0, 1, 1}},
        {"empty rect", texture, {0, 0, 0, 4}},
        {"left of it", texture, {-1, 0, 2, 2}},
        {"beyond its right edge", texture, {7, 0, 2, 2}},
        {"beyond its top", texture, {0, 3, 2, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(Sprite::FromTexture(c.texture, c.rect, {0, 0}), nullptr) << c.name;
}

} // namespace
