// The SDK view helpers: colours from hexadecimal texts, good and bad, and canvas points.
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "sdk/ui/widgets/QMUtil.h"

#include <string>
#include <vector>

namespace {

using QM::QMUtil;

// Checks two stateless helpers by their results: the colour parser, which also has to log a
// warning when it falls back, and the conversion of a world point to canvas coordinates, with and
// without a main camera. Each test builds what it needs, as the fixture adds nothing of its own.
class QMUtilTest : public testing_support::RuntimeFixture {};

TEST_F(QMUtilTest, HexToColorReadsRedGreenBlueAlphaBytes) {
    struct Case {
        const char* hex;
        int r, g, b, a;
    };
    // Two digits per channel, alpha last, each divided by 255: the 80 ending the first text is
    // 128, so alpha is about 0.502. The third text covers lower-case digits.
    for (const Case& c : std::vector<Case>{{"FF000080", 255, 0, 0, 128},
                                           {"398B00FF", 0x39, 0x8B, 0x00, 255},
                                           {"af25f1ff", 0xAF, 0x25, 0xF1, 255},
                                           {"72584B00", 0x72, 0x58, 0x4B, 0}}) {
        SCOPED_TRACE(c.hex);
        const engine::Color color = QMUtil::HexToColor(c.hex);
        EXPECT_FLOAT_EQ(color.r, c.r / 255.0f);
        EXPECT_FLOAT_EQ(color.g, c.g / 255.0f);
        EXPECT_FLOAT_EQ(color.b, c.b / 255.0f);
        EXPECT_FLOAT_EQ(color.a, c.a / 255.0f);
    }
    // Valid texts must not leave the warning that the fallback writes.
    EXPECT_FALSE(log().Contains("HexToColor"));
}

TEST_F(QMUtilTest, HexToColorOfAnythingButEightHexDigitsIsOpaqueWhiteAndLogged) {
    // The first four have the wrong length. The others have eight characters but include one that
    // is no hex digit, among them a space, a # and the 0x prefix that a lenient number parser
    // would accept.
    for (const char* bad :
         {"", "FFF", "FF00008", "FF0000800", "GG000080", "FF 00080", "#FF00008", "0x000080"}) {
        SCOPED_TRACE(std::string("\"") + bad + "\"");
        // Cleared per text, so an earlier warning cannot satisfy the check for this one.
        log().Clear();
        const engine::Color color = QMUtil::HexToColor(bad);
        EXPECT_FLOAT_EQ(color.r, 1);
        EXPECT_FLOAT_EQ(color.g, 1);
        EXPECT_FLOAT_EQ(color.b, 1);
        EXPECT_FLOAT_EQ(color.a, 1);
        EXPECT_TRUE(log().Contains("HexToColor", engine::LogType::Warning));
    }
}

TEST_F(QMUtilTest, WorldToCanvasPointOnAnOverlayCanvasIsRelativeToItsCentre) {
    engine::SceneObject* go = rt().GetScene().CreateObject("Canvas");
    auto* canvas = go->Add<engine::Canvas>();
    // Without a camera the world point is the screen point; the overlay canvas is centred on the
    // 750 x 1334 screen at scale 1.
    const engine::Vec3 p = QMUtil::WorldToCanvasPoint({375 + 40, 667 - 25, 9}, *canvas);
    EXPECT_NEAR(p.x, 40, 1e-3);
    EXPECT_NEAR(p.y, -25, 1e-3);
    // The input depth of 9 is dropped.
    EXPECT_EQ(p.z, 0);
}

TEST_F(QMUtilTest, WorldToCanvasPointGoesThroughTheMainCamera) {
    rt().GetScene().CreateObject("Main Camera")->Add<engine::Camera>(); // 100 pixels per world unit
    engine::SceneObject* go = rt().GetScene().CreateObject("QMCanvas");
    auto* canvas = go->Add<engine::Canvas>();
    // At 100 pixels per unit, 1.5 and -2 become 150 and -200. No half-screen offset is involved,
    // unlike the case without a camera, because the world origin lands on the canvas centre.
    const engine::Vec3 p = QMUtil::WorldToCanvasPoint({1.5f, -2, 0}, *canvas);
    EXPECT_NEAR(p.x, 150, 1e-2);
    EXPECT_NEAR(p.y, -200, 1e-2);
    EXPECT_EQ(p.z, 0);
}

} // namespace
