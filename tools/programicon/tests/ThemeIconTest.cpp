/*
 * Checks the theme icons at two stages: the pixels themeIconPixels returns, and the PNG files
 * already built from them. The last test reads those files from POINTBRIDGE_THEME_ICON_DIR, one
 * folder per size such as 48x48, so they must exist before it runs.
 */
#include "tools/programicon/ThemeIcon.h"

#include <png.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/programicon/ProgramIconDrawing.h"

namespace pointbridge::tools {
namespace {

TEST(ThemeIconTest, EachSizeIsTheDrawingAtThatSize) {
    for (const int side : kThemeIconSides) {
        SCOPED_TRACE(side);
        const std::vector<std::uint8_t> pixels = themeIconPixels(side);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(side) * side * 4);
        EXPECT_EQ(pixels, drawProgramIcon(side));
    }
}

TEST(ThemeIconTest, SizesBelowOnePixelGiveNothing) {
    for (const int side : {0, -32}) {
        // Zero and a negative side both stop at the guard, before any buffer is sized.
        SCOPED_TRACE(side);
        EXPECT_TRUE(themeIconPixels(side).empty());
    }
}

// The files the build wrote for the Linux install, as a desktop would decode them.
TEST(ThemeIconTest, TheBuiltThemeIconsAreTheDrawingAtTheirSizes) {
    for (const int side : kThemeIconSides) {
        SCOPED_TRACE(side);
        const std::string sideName = std::to_string(side) + "x" + std::to_string(side);
        const std::string path =
            std::string(POINTBRIDGE_THEME_ICON_DIR) + "/" + sideName + "/" + POINTBRIDGE_APP_ID + ".png";
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // Stops the test on a missing or unreadable file, as the later steps need the header this
        // call reads.
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << path << ": " << image.message;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(side));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(side));
        // Asking for RGBA makes PNG_IMAGE_SIZE count four bytes per pixel, matching the drawing's
        // layout.
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0) << image.message;
        EXPECT_EQ(decoded, themeIconPixels(side));
    }
}

}  // namespace
}  // namespace pointbridge::tools
