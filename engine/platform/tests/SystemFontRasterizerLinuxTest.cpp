/*
 * Checks how font names become faces on a system with the Liberation fonts installed, and that
 * kerning is applied. Names go through systemFontFamilyFor when only the family matters and
 * through rasterize when pixels do, while the fixture's logCapture shows whether a fallback was
 * reported. One face is also opened by its fixed path.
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

constexpr const char* kLiberationSerifFile =
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

TEST_F(SystemFontRasterizerTest, KerningPullsPairsTogether) {
    // A letter drawn alone has no neighbour to kern with, so the two single widths add up to the
    // unkerned width.
    const int pair = rasterize("AV", arial32()).width;
    const int apart = rasterize("A", arial32()).width + rasterize("V", arial32()).width;
    EXPECT_LT(pair, apart);
}

TEST_F(SystemFontRasterizerTest, WindowsFontNamesResolveToTheirLiberationFamilies) {
    struct Case {
        const char* name;
        const char* family;
    };
    const Case cases[] = {
        {"arial", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"fonts/arial", "Liberation Sans"},
        {"Liberation Sans Narrow", "Liberation Sans Narrow"},
        {kLiberationSerifFile, "Liberation Serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::systemFontFamilyFor(c.name), c.family);
    }
    // The fallback logs a line, so an empty log shows that no name in the table took it.
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(SystemFontRasterizerTest, FontFileDrawsLikeTheFamilyItHolds) {
    SystemFontDefinition fromFile = arial32();
    fromFile.fontName = kLiberationSerifFile;
    SystemFontDefinition byName = arial32();
    byName.fontName = "Times New Roman";
    // The definitions differ only in fontName, so equal pixels mean that path and name chose the
    // same face.
    EXPECT_EQ(rasterize(kButtonText, fromFile).pixels, rasterize(kButtonText, byName).pixels);
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(SystemFontRasterizerTest, UnknownFontFallsBackToTheDefaultWithOneLogLine) {
    // Asked once up front, so the loop compares with this machine's own default and not with a
    // fixed name.
    const std::string defaultFamily = engine::systemFontFamilyFor("");
    ASSERT_FALSE(defaultFamily.empty());
    struct Case {
        const char* name;
    };
    const Case cases[] = {{"Marker Felt"}, {"fonts/Missing.ttf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        SystemFontDefinition def = arial32();
        def.fontName = c.name;
        const Raster raster = rasterize(kButtonText, def);
        EXPECT_GT(raster.width, 0);
        EXPECT_GT(raster.height, 0);
        EXPECT_EQ(logCapture.text(), std::string("Can't found font(") + c.name + "), use system default\n");
        // Queried after the log check, so a line logged by this call cannot upset the comparison
        // above; the next round clears it.
        EXPECT_EQ(engine::systemFontFamilyFor(c.name), defaultFamily);
    }
}

}  // namespace
