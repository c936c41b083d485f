/*
 * Checks drawing and name lookup through GDI, where the result depends on the fonts the machine
 * has. The tests therefore accept either of two families for arial and otherwise ask only for a
 * raster that is not empty.
 */
#include <string>

#include "engine/platform/tests/SystemFontRasterizerTest.h"

namespace {

using engine::SystemFontDefinition;
using engine::testing::arial32;
using engine::testing::kButtonText;
using engine::testing::Raster;
using engine::testing::rasterize;
using engine::testing::SystemFontRasterizerTest;

TEST_F(SystemFontRasterizerTest, ArialIsGdisArialOrWinesLiberationSans) {
    const std::string family = engine::systemFontFamilyFor("arial");
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family;
    // The folder in front of the name must not change which family is found.
    EXPECT_EQ(engine::systemFontFamilyFor("fonts/arial"), family);
}

// GDI's font mapper answers every name with some face, so an unknown name draws in its
// substitute and nothing is logged.
TEST_F(SystemFontRasterizerTest, UnknownFontDrawsInGdisSubstitute) {
    SystemFontDefinition def = arial32();
    def.fontName = "Marker Felt";
    const Raster raster = rasterize(kButtonText, def);
    EXPECT_GT(raster.width, 0);
    EXPECT_GT(raster.height, 0);
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(SystemFontRasterizerTest, LongFaceNamesAreCutAtTheFaceNameLimit) {
    SystemFontDefinition def = arial32();
    // GDI's face name field holds 32 characters with its terminator, so 200 letters must be
    // shortened before the lookup and still draw in some face.
    def.fontName = std::string(200, 'x');
    const Raster raster = rasterize(kButtonText, def);
    EXPECT_GT(raster.width, 0);
}

}  // namespace
