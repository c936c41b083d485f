/*
 * Holds the embedded picture, the sheet drawing and the font against each other. The first test
 * decodes the embedded PNG and compares it with a fresh drawing, the second looks for stray pixels
 * where the sheet must be transparent, and the third checks the font's characters and row lengths.
 */
#include "tools/glyphsheet/GlyphSheet.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/StatsGlyphImage.h"
#include "tools/glyphsheet/GlyphFont.h"

namespace pointbridge::tools {
namespace {

std::uint8_t alphaAt(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return pixels[(static_cast<std::size_t>(y) * kSheetWidth + static_cast<std::size_t>(x)) * 4 + 3];
}

TEST(GlyphSheetTest, TheEmbeddedImageIsTheSheetOurFontDraws) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(
        png_image_begin_read_from_memory(&image, engine::kStatsGlyphImage, engine::kStatsGlyphImageSize), 0)
        << image.message;
    EXPECT_EQ(image.width, 999u);
    EXPECT_EQ(image.height, 54u);
    // Set after the header is read, which fills in the file's own format, and before the buffer is
    // sized, since PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0) << image.message;
    // Compares pixels rather than PNG bytes, so a different compression of the same picture still
    // passes.
    EXPECT_EQ(decoded, drawGlyphSheet()) << "run write_glyph_sheet engine/base/StatsGlyphImage.cpp again";
}

TEST(GlyphSheetTest, GlyphsKeepATransparentBorderAndTheRowsBelowTheCellsStayEmpty) {
    const std::vector<std::uint8_t> pixels = drawGlyphSheet();
    int drawn = 0;
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            const int inCellX = x % kCellWidth;
            // Rows from 31 down, row 0, columns 0 and 11 of each cell, and x from 83 x 12 = 996
            // on.
            const bool border = y >= kCellHeight - 1 || y == 0 || inCellX == 0 || inCellX == kCellWidth - 1 ||
                                x >= kSheetWidth / kCellWidth * kCellWidth;
            if (border) {
                ASSERT_EQ(alphaAt(pixels, x, y), 0) << x << ", " << y;
            }
            drawn += alphaAt(pixels, x, y) == 255 ? 1 : 0;
        }
    }
    // A blank sheet would pass every border check, so some opaque pixel has to exist.
    EXPECT_GT(drawn, 0);
}

TEST(GlyphSheetTest, TheFontDrawsEveryCharacterOfTheStatisticsLines) {
    for (const char character : std::string("./0123456789:GLacelrstv")) {
        SCOPED_TRACE(std::string(1, character));
        const auto rows = glyphRows(character);
        ASSERT_TRUE(rows.has_value());
        for (const char* row : *rows) {
            // drawGlyph reads five characters from each row without checking its length, so a
            // shorter one would be read past its end.
            EXPECT_EQ(std::strlen(row), static_cast<std::size_t>(kFontColumns)) << row;
        }
    }
    EXPECT_FALSE(glyphRows(' ').has_value());
}

}  // namespace
}  // namespace pointbridge::tools
